import { Dialog, Switch, Tabs } from 'radix-ui';
import { useEffect, useRef, useState, type FormEvent } from 'react';
import { useSessionUser } from '../../../studio/collaboration/useCollaboration';
import type { SessionUser } from '../../../studio/collaboration/session';
import { siteOrigin } from '../../../services/native/siteOrigin';
import { isUnsavedProjectId } from '../../../studio/model/factories';
import { projectIdOf, setStoredRow, studioStore, useStudio } from '../../../studio/store/studioStore';
import { Button } from '../../../ui/Button';
import { PrivateIcon, ShareIcon } from '../../../ui/icons';
import { showNotice } from '../../../ui/notices';
import { sendInvitation } from './invitation';
import { changeCollaboratorRole, removeCollaborator } from '../../../services/backend/projectCollaborators';
import { moveProjectToTeam, setProjectPublic } from '../../../services/backend/projects';
import type { Team } from '../../../services/backend/teams';
import { useCollaborators, useOwningTeams, useProjectSharing, useShareCache } from './shareQueries';
import {
  PLAYER_HEIGHT,
  ROLES,
  ROLE_LABELS,
  ROLE_LEGEND,
  embedCode,
  failureText,
  listeningLink,
  playerHeight,
  type CollaboratorRole,
  type CollaboratorRow,
} from './shareRules';

const FIELD = 'h-8 rounded border border-line-strong bg-canvas px-2 text-sm';
const COPIED_MS = 2000;
const JUST_ME = '';
const error = (title: string) => showNotice({ kind: 'error', title });
const success = (title: string) => showNotice({ kind: 'success', title });

const NO_COLLABORATORS: CollaboratorRow[] = [];
const NO_TEAMS: Team[] = [];

/** Copies a text and says "Copied!" on the button for 2 seconds. */
function CopyButton({ text, label }: { text: string; label: string }) {
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout>>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  const copy = async () => {
    try {
      await navigator.clipboard.writeText(text);
      setCopied(true);
      clearTimeout(timer.current);
      timer.current = setTimeout(() => setCopied(false), COPIED_MS);
    } catch {
      error('Could not copy — try selecting the link manually');
    }
  };
  return (
    <Button aria-label={label} onClick={() => void copy()}>
      {copied ? 'Copied!' : 'Copy'}
    </Button>
  );
}

function People({
  projectId,
  user,
  teams,
  teamId,
  onMoved,
}: {
  projectId: string;
  user: SessionUser | null;
  teams: Team[];
  teamId: string | null;
  onMoved: (teamId: string | null) => void;
}) {
  const unsaved = isUnsavedProjectId(projectId);
  const listed = useCollaborators(projectId, !unsaved);
  const collaborators = listed.data ?? NO_COLLABORATORS;
  const reload = useShareCache(projectId).rereadCollaborators;
  const [email, setEmail] = useState('');
  const [role, setRole] = useState<CollaboratorRole>('editor');
  const [inviting, setInviting] = useState(false);

  useEffect(() => {
    if (!listed.error) return;
    console.error('Failed to load collaborators:', listed.error);
    error('Failed to load collaborators');
  }, [listed.error]);

  const invite = async (event: FormEvent) => {
    event.preventDefault();
    if (!email.trim() || !user || inviting) return;
    if (unsaved) return error('Save the project first before inviting collaborators');
    setInviting(true);
    const result = await sendInvitation(projectId, email, role, collaborators);
    setInviting(false);
    if (!result.ok) return error(result.message);
    success(result.message);
    setEmail('');
    reload();
  };

  const updateRole = async (row: CollaboratorRow, next: CollaboratorRole) => {
    try {
      await changeCollaboratorRole(row.id, next);
      success('Role updated');
    } catch (failure) {
      console.error('Failed to update role:', failure);
      error('Failed to update role');
    }
    reload();
  };

  const remove = async (row: CollaboratorRow) => {
    try {
      await removeCollaborator(row.id);
      success(`Removed ${row.email}`);
    } catch (failure) {
      console.error('Failed to remove collaborator:', failure);
      error('Failed to remove collaborator');
    }
    reload();
  };

  const move = async (value: string) => {
    const next = value === JUST_ME ? null : value;
    try {
      await moveProjectToTeam(projectId, next);
      onMoved(next);
      success(
        next
          ? `Moved to ${teams.find((team) => team.id === next)?.name ?? 'team'}`
          : 'Moved back to your personal projects',
      );
    } catch (failure) {
      error(failureText(failure, 'Could not move the project'));
    }
  };

  return (
    <div className="flex flex-col gap-4">
      {!unsaved && teams.length > 0 && (
        <label className="flex items-center gap-2 text-sm">
          Owned by
          <select className={FIELD} value={teamId ?? JUST_ME} onChange={(event) => void move(event.target.value)}>
            <option value={JUST_ME}>Just me</option>
            {teams.map((team) => (
              <option key={team.id} value={team.id}>
                {team.name}
              </option>
            ))}
          </select>
        </label>
      )}
      <form className="flex gap-2" onSubmit={(event) => void invite(event)}>
        <input
          type="email"
          aria-label="Email address"
          placeholder="name@example.com"
          className={`${FIELD} min-w-0 flex-1`}
          value={email}
          onChange={(event) => setEmail(event.target.value)}
        />
        <select
          aria-label="Role"
          className={FIELD}
          value={role}
          onChange={(event) => setRole(event.target.value as CollaboratorRole)}
        >
          {ROLES.map((value) => (
            <option key={value} value={value}>
              {ROLE_LABELS[value]}
            </option>
          ))}
        </select>
        <Button type="submit" variant="primary" disabled={!email.trim() || !user || inviting}>
          Invite
        </Button>
      </form>
      <ul className="text-xs text-fg-muted">
        {ROLE_LEGEND.map((line) => (
          <li key={line}>{line}</li>
        ))}
      </ul>
      {unsaved ? (
        <p className="text-sm text-fg-muted">Save the project first to manage collaborators.</p>
      ) : (
        <ul aria-label="Collaborators" className="divide-y divide-line">
          {collaborators.map((row) => (
            <li key={row.id} aria-label={row.email} className="flex items-center gap-2 py-1.5 text-sm">
              <span className="min-w-0 flex-1 truncate">{row.email}</span>
              {!row.accepted_at && <span className="text-xs text-warning-text">Pending</span>}
              <select
                aria-label={`Role of ${row.email}`}
                className={FIELD}
                value={row.role}
                onChange={(event) => void updateRole(row, event.target.value as CollaboratorRole)}
              >
                {ROLES.map((value) => (
                  <option key={value} value={value}>
                    {ROLE_LABELS[value]}
                  </option>
                ))}
              </select>
              <Button variant="ghost" aria-label={`Remove ${row.email}`} onClick={() => void remove(row)}>
                Remove
              </Button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

function Link({
  projectId,
  isPublic,
  onChange,
}: {
  projectId: string;
  isPublic: boolean;
  onChange: (next: boolean) => void;
}) {
  const unsaved = isUnsavedProjectId(projectId);
  const [updating, setUpdating] = useState(false);
  const link = listeningLink(siteOrigin(), projectId);

  const toggle = async (next: boolean) => {
    if (unsaved) return error('Save the project first before changing visibility');
    setUpdating(true);
    try {
      await setProjectPublic(projectId, next);
      onChange(next);
      success(next ? 'Project is now public' : 'Project is now private');
    } catch (failure) {
      console.error('Failed to update project visibility:', failure);
      error('Failed to update project visibility');
    } finally {
      setUpdating(false);
    }
  };

  return (
    <div className="flex flex-col gap-3 text-sm">
      <label className="flex items-center gap-3">
        <Switch.Root
          checked={isPublic}
          disabled={unsaved || updating}
          onCheckedChange={(next) => void toggle(next)}
          className="relative h-5 w-9 rounded-full bg-hover disabled:opacity-50 data-[state=checked]:bg-accent"
        >
          <Switch.Thumb className="block h-4 w-4 translate-x-0.5 rounded-full bg-white transition-transform data-[state=checked]:translate-x-[18px]" />
        </Switch.Root>
        Public access
      </label>
      {isPublic ? (
        <p className="text-fg-muted">
          Anyone with the link can listen to this project. They won&apos;t be able to edit it unless invited.
        </p>
      ) : (
        <PrivateNotice>This project is private: only you and the people you invite can open the link.</PrivateNotice>
      )}
      <div className="flex gap-2">
        <input readOnly aria-label="Listening link" className={`${FIELD} min-w-0 flex-1`} value={link} />
        <CopyButton text={link} label="Copy listening link" />
      </div>
    </div>
  );
}

/** Shown wherever a project's address is handed out while only its people may open it. */
function PrivateNotice({ children }: { children: string }) {
  return (
    <p role="note" className="flex items-start gap-2 rounded-md border border-line bg-raised px-3 py-2 text-fg-muted">
      <PrivateIcon aria-hidden className="mt-0.5 size-4 shrink-0 text-warning-text" />
      {children}
    </p>
  );
}

function Embed({ projectId, isPublic }: { projectId: string; isPublic: boolean }) {
  // The field keeps what is typed; the code uses it brought into range.
  const [height, setHeight] = useState(String(PLAYER_HEIGHT.fallback));
  const code = embedCode(siteOrigin(), projectId, playerHeight(Number(height)));
  return (
    <div className="flex flex-col gap-3 text-sm">
      {!isPublic && (
        <PrivateNotice>
          This project is private: on other sites the player shows nothing to anyone else. Turn on Public access in the
          Link tab to let visitors listen.
        </PrivateNotice>
      )}
      <label className="flex items-center gap-2">
        Player height
        <input
          type="number"
          min={PLAYER_HEIGHT.min}
          max={PLAYER_HEIGHT.max}
          className={`${FIELD} w-24`}
          value={height}
          onChange={(event) => setHeight(event.target.value)}
          onBlur={() => setHeight(String(playerHeight(Number(height))))}
        />
      </label>
      <textarea
        readOnly
        aria-label="Embed code"
        rows={4}
        className="rounded border border-line-strong bg-canvas p-2 font-mono text-xs"
        value={code}
      />
      <div>
        <CopyButton text={code} label="Copy embed code" />
      </div>
    </div>
  );
}

function ShareContent() {
  const projectId = useStudio(projectIdOf);
  const name = useStudio((s) => s.project.name);
  const user = useSessionUser();
  const unsaved = isUnsavedProjectId(projectId);
  const sharing = useProjectSharing(projectId, !unsaved);
  const owning = useOwningTeams(user?.id, !unsaved);
  const { adoptSharing } = useShareCache(projectId);
  const isPublic = sharing.data?.isPublic ?? false;
  const teamId = sharing.data?.teamId ?? null;
  const teams = owning.data ?? NO_TEAMS;

  useEffect(() => {
    if (sharing.error) console.error('Could not read the project’s sharing settings:', sharing.error);
  }, [sharing.error]);
  useEffect(() => {
    if (owning.error) console.error('Could not read your teams:', owning.error);
  }, [owning.error]);

  const moved = (next: string | null) => {
    adoptSharing({ teamId: next });
    // The row changed directly: the stored row beside the open project follows.
    const { storedRow } = studioStore.getState();
    if (storedRow) setStoredRow({ ...storedRow, teamId: next });
  };

  return (
    <>
      <Dialog.Title className="text-lg font-semibold">Share &quot;{name}&quot;</Dialog.Title>
      <Dialog.Description className="sr-only">
        Invite people, share a listening link or embed the player
      </Dialog.Description>
      <Tabs.Root defaultValue="people" className="mt-3 flex flex-col">
        <Tabs.List className="mb-3 flex gap-1 border-b border-line text-sm">
          {['People', 'Link', 'Embed'].map((tab) => (
            <Tabs.Trigger
              key={tab}
              value={tab.toLowerCase()}
              className="px-3 py-1.5 text-fg-muted data-[state=active]:border-b-2 data-[state=active]:border-accent data-[state=active]:text-fg"
            >
              {tab}
            </Tabs.Trigger>
          ))}
        </Tabs.List>
        <Tabs.Content value="people">
          <People projectId={projectId} user={user} teams={teams} teamId={teamId} onMoved={moved} />
        </Tabs.Content>
        <Tabs.Content value="link">
          <Link projectId={projectId} isPublic={isPublic} onChange={(next) => adoptSharing({ isPublic: next })} />
        </Tabs.Content>
        <Tabs.Content value="embed">
          <Embed projectId={projectId} isPublic={isPublic} />
        </Tabs.Content>
      </Tabs.Root>
    </>
  );
}

/** The studio header's Share button and its dialog (People, Link, Embed). */
export function ShareButton() {
  return (
    <Dialog.Root>
      <Dialog.Trigger asChild>
        <Button size="sm" className="h-7">
          <ShareIcon aria-hidden />
          Share
        </Button>
      </Dialog.Trigger>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-50 bg-scrim" />
        <Dialog.Content className="fixed top-[10vh] left-1/2 z-50 w-[min(36rem,94vw)] -translate-x-1/2 rounded-lg border border-line-strong bg-panel p-5 text-fg shadow-xl">
          <ShareContent />
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
