import { useState } from 'react';
import { showErrorWithHelp } from '../../services/diagnostics/page';
import { isLibrarySoundId, updateSound, type SoundRow } from '../../services/backend/library';
import { Button } from '../../ui/Button';
import { Dialog } from '../../ui/Dialog';
import { showNotice } from '../../ui/notices';
import { NO_CHOICE, SoundDetailsFields, chosen, type SoundDetails } from './SoundDetailsFields';
import { reasonOf } from './soundActions';
import { UPLOAD_MESSAGES, editedBpm, hasControlCharacters, splitTags } from './soundRules';

const CLOSE_AFTER_SAVE_MS = 600;

const detailsOf = (sound: SoundRow): SoundDetails => ({
  title: sound.title,
  description: sound.description ?? '',
  genre: sound.genre ?? NO_CHOICE,
  key: sound.key ?? NO_CHOICE,
  bpm: sound.bpm === null ? '' : String(sound.bpm),
  tags: sound.tags.join(', '),
});

interface EditProps {
  onClose: () => void;
  onSaved: () => void;
}

/** "Edit Sound": a library sound's details; a generation not saved to the library cannot be edited. */
export function EditSoundDialog({ sound, ...props }: EditProps & { sound: SoundRow | null }) {
  return sound ? <EditSoundForm key={sound.id} sound={sound} {...props} /> : null;
}

function EditSoundForm({ sound, onClose, onSaved }: EditProps & { sound: SoundRow }) {
  const [details, setDetails] = useState<SoundDetails>(() => detailsOf(sound));
  const [saving, setSaving] = useState(false);

  const editable = isLibrarySoundId(sound.id);
  const titleError = !details.title.trim()
    ? 'A title is required.'
    : hasControlCharacters(details.title)
      ? UPLOAD_MESSAGES.title
      : undefined;

  const save = async () => {
    setSaving(true);
    try {
      await updateSound(sound.id, {
        title: details.title.trim(),
        description: details.description.trim() || null,
        genre: chosen(details.genre),
        key: chosen(details.key),
        bpm: editedBpm(details.bpm),
        tags: splitTags(details.tags),
      });
      showNotice({ kind: 'success', title: 'Sound updated' });
      onSaved();
      setTimeout(onClose, CLOSE_AFTER_SAVE_MS);
    } catch (error) {
      showErrorWithHelp("Couldn't save your sound", {
        topic: 'generic',
        error,
        description: reasonOf(error, 'Unknown error'),
        actionLabel: 'Retry',
        onAction: () => void save(),
      });
    } finally {
      setSaving(false);
    }
  };

  return (
    <Dialog
      open
      onOpenChange={(open) => !open && onClose()}
      title="Edit Sound"
      description={
        editable
          ? undefined
          : "This track is an AI generation that isn't in your library yet. Save it to your library first, then its details can be edited here."
      }
      footer={
        <>
          <Button variant="ghost" onClick={onClose}>
            Cancel
          </Button>
          <Button variant="primary" disabled={!editable || saving || Boolean(titleError)} onClick={() => void save()}>
            {saving ? 'Saving…' : 'Save Changes'}
          </Button>
        </>
      }
    >
      <SoundDetailsFields
        details={details}
        onChange={setDetails}
        disabled={!editable || saving}
        titleError={titleError}
      />
    </Dialog>
  );
}
