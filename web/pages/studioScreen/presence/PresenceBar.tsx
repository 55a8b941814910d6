import { Popover } from 'radix-ui';
import { useEffect } from 'react';
import { moveCursor, useCollaborationState, type Collaborator } from '../../../studio/collaboration/session';
import { siteOrigin } from '../../../services/native/siteOrigin';
import { useCollaboration } from '../../../studio/collaboration/useCollaboration';
import { projectIdOf, useStudio } from '../../../studio/store/studioStore';
import { Button } from '../../../ui/Button';
import { showNotice } from '../../../ui/notices';
import { studioLink } from '../share/shareRules';

async function copyInviteLink(projectId: string): Promise<void> {
  try {
    await navigator.clipboard.writeText(studioLink(siteOrigin(), projectId));
    showNotice({ kind: 'success', title: 'Invite link copied to clipboard!' });
  } catch {
    showNotice({ kind: 'error', title: 'Could not copy link — copy it manually from the URL bar.' });
  }
}

function Avatar({ person }: { person: Collaborator }) {
  if (person.avatar) return <img src={person.avatar} alt="" className="h-6 w-6 rounded-full" />;
  return (
    <span
      aria-hidden
      className="flex h-6 w-6 items-center justify-center rounded-full text-xs font-semibold text-white"
      style={{ backgroundColor: person.color }}
    >
      {person.name.charAt(0).toUpperCase()}
    </span>
  );
}

/** Sends the pointer's position over the studio, with the track under it when it is over one. */
function useCursorSharing(active: boolean): void {
  useEffect(() => {
    if (!active) return;
    const onMove = (event: PointerEvent) => {
      const track = event.target instanceof Element ? event.target.closest('[data-track-id]') : null;
      moveCursor({ x: event.clientX, y: event.clientY, trackId: track?.getAttribute('data-track-id') ?? null });
    };
    window.addEventListener('pointermove', onMove, { passive: true });
    return () => window.removeEventListener('pointermove', onMove);
  }, [active]);
}

/** Who is in the project now, while its collaboration channel is open; and the studio link to hand out. */
export function PresenceBar() {
  const projectId = useStudio(projectIdOf);
  useCollaboration(projectId);
  const status = useCollaborationState((s) => s.status);
  const collaborators = useCollaborationState((s) => s.collaborators);
  const locks = useCollaborationState((s) => s.locks);
  const connected = status === 'connected';
  useCursorSharing(connected);
  if (status === 'off') return null;

  const others = Object.values(collaborators);
  // The session drops locks that ran out, so holding one here means working on a track now.
  const editing = new Set(Object.values(locks).map((lock) => lock.userId));
  const count = others.length + 1;
  const summary = connected ? `${count} in session` : 'Realtime disconnected';
  return (
    <Popover.Root>
      <Popover.Trigger asChild>
        <Button variant="ghost" aria-label={summary} title={summary}>
          <span aria-hidden className={`h-2 w-2 rounded-full ${connected ? 'bg-emerald-400' : 'bg-neutral-500'}`} />
          {count}
        </Button>
      </Popover.Trigger>
      <Popover.Portal>
        <Popover.Content
          align="end"
          sideOffset={4}
          className="z-50 w-64 rounded border border-line-strong bg-panel p-3 text-sm text-fg shadow-lg"
        >
          <h3 className="mb-2 text-xs font-semibold text-fg-muted">Collaborators ({others.length})</h3>
          <ul aria-label="People in this project" className="mb-3 flex flex-col gap-1.5">
            {others.map((person) => (
              <li key={person.userId} aria-label={person.name} className="flex items-center gap-2">
                <Avatar person={person} />
                <span className="min-w-0 flex-1 truncate">{person.name}</span>
                <span className="rounded bg-raised px-1.5 text-[11px] text-fg-muted">
                  {editing.has(person.userId) ? 'Editing' : 'Online'}
                </span>
              </li>
            ))}
          </ul>
          <Button className="w-full justify-center" onClick={() => void copyInviteLink(projectId)}>
            Copy invite link
          </Button>
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}
