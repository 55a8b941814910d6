import { useState } from 'react';
import type { SoundRow } from '../../services/backend/library';
import { player } from '../../services/library/player';
import { AddIcon, DeleteIcon, EditIcon, LinkIcon, PrivateIcon, PublicIcon, QueueIcon } from '../../ui/icons';
import { MenuItem, MenuSeparator } from '../../ui/Menu';
import { showNotice } from '../../ui/notices';
import { AddToProjectDialog } from './AddToProjectDialog';
import { EditSoundDialog } from './EditSoundDialog';
import { SOUND_COLUMNS, SoundCard } from './SoundCard';
import type { SoundActions } from './soundActions';

/** A list of sound cards playing as one queue, with the actions the viewer may take on each. */
export function SoundList({
  sounds,
  liked,
  userId,
  actions,
  label,
  compact = false,
}: {
  sounds: SoundRow[];
  liked: ReadonlySet<string>;
  userId: string | undefined;
  actions: SoundActions;
  label: string;
  compact?: boolean;
}) {
  const [editing, setEditing] = useState<SoundRow | null>(null);
  const [adding, setAdding] = useState<SoundRow | null>(null);

  const menu = (sound: SoundRow) => {
    const own = sound.created_by === userId;
    return (
      <>
        <MenuItem
          icon={QueueIcon}
          onSelect={() => {
            player.addToQueue([sound]);
            showNotice({ kind: 'success', title: 'Added 1 sound to queue' });
          }}
        >
          Add to queue
        </MenuItem>
        {userId && (
          <MenuItem icon={AddIcon} onSelect={() => setAdding(sound)}>
            Add to project
          </MenuItem>
        )}
        {sound.is_public && (
          <MenuItem icon={LinkIcon} onSelect={() => void actions.share(sound)}>
            Copy link
          </MenuItem>
        )}
        {own && (
          <>
            <MenuSeparator />
            <MenuItem icon={EditIcon} onSelect={() => setEditing(sound)}>
              Edit details
            </MenuItem>
            <MenuItem
              icon={sound.is_public ? PrivateIcon : PublicIcon}
              onSelect={() => void actions.setVisibility(sound, !sound.is_public)}
            >
              {sound.is_public ? 'Make private' : 'Publish to Discover'}
            </MenuItem>
            <MenuItem icon={DeleteIcon} className="text-danger-text" onSelect={() => void actions.remove(sound)}>
              Delete
            </MenuItem>
          </>
        )}
      </>
    );
  };

  return (
    <>
      <ul aria-label={label} className="flex flex-col gap-0.5">
        {sounds.map((sound, index) => (
          <SoundCard
            key={`${sound.id}:${liked.has(sound.id)}:${sound.like_count}:${sound.download_count}`}
            sound={sound}
            liked={liked.has(sound.id)}
            signedIn={Boolean(userId)}
            actions={actions}
            compact={compact}
            onPlay={() => player.setPlaylist(sounds, index)}
            menu={menu(sound)}
          />
        ))}
      </ul>
      <EditSoundDialog sound={editing} onClose={() => setEditing(null)} onSaved={actions.refresh} />
      {adding && <AddToProjectDialog sounds={[adding]} onClose={() => setAdding(null)} />}
    </>
  );
}

/** The column heads above a full-width list. */
export function SoundListHeader() {
  return (
    <div
      aria-hidden="true"
      className={`grid ${SOUND_COLUMNS} gap-3 border-b border-line px-2 pb-1.5 text-2xs font-semibold tracking-wider text-fg-subtle uppercase`}
    >
      <span />
      <span>Title</span>
      <span>Tags</span>
      <span className="text-right">Time</span>
      <span className="text-right">Likes · Downloads</span>
    </div>
  );
}
