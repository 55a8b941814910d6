import { useState } from 'react';
import { showErrorWithHelp } from '../../services/diagnostics/page';
import { useAuth } from '../../services/session/AuthProvider';
import { Button } from '../../ui/Button';
import { Dialog } from '../../ui/Dialog';
import { Progress } from '../../ui/Progress';
import { Toggle } from '../../ui/Toggle';
import { showNotice } from '../../ui/notices';
import { SoundDetailsFields, chosen, emptyDetails, type SoundDetails } from './SoundDetailsFields';
import { reasonOf } from './soundActions';
import {
  UPLOAD_MESSAGES,
  hasControlCharacters,
  splitTags,
  titleFromFileName,
  uploadRefusal,
  uploadedBpm,
} from './soundRules';
import { uploadSound } from './uploadSound';

/** "Upload sound": a file, its details (the title guessed from the file name) and whether it is public. */
export function UploadDialog({
  open,
  onOpenChange,
  onUploaded,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onUploaded: () => void;
}) {
  const { user } = useAuth();
  const [file, setFile] = useState<File | null>(null);
  const [fileError, setFileError] = useState<string | null>(null);
  const [details, setDetails] = useState<SoundDetails>(emptyDetails);
  const [isPublic, setIsPublic] = useState(false);
  const [progress, setProgress] = useState<number | null>(null);

  const reset = () => {
    setFile(null);
    setFileError(null);
    setDetails(emptyDetails);
    setIsPublic(false);
    setProgress(null);
  };

  const pick = (picked: File | undefined) => {
    if (!picked) return;
    const refusal = uploadRefusal(picked);
    setFileError(refusal);
    setFile(refusal ? null : picked);
    if (!refusal && !details.title.trim()) setDetails({ ...details, title: titleFromFileName(picked.name) });
  };

  const title = details.title.trim() || (file ? titleFromFileName(file.name) : '');
  const titleError = hasControlCharacters(details.title) ? UPLOAD_MESSAGES.title : undefined;

  const upload = async () => {
    if (!file) return;
    setProgress(0);
    try {
      await uploadSound(
        user?.id,
        file,
        {
          title,
          description: details.description.trim() || null,
          genre: chosen(details.genre),
          key: chosen(details.key),
          bpm: uploadedBpm(details.bpm),
          tags: splitTags(details.tags),
          is_public: isPublic,
        },
        (percent) => setProgress(percent / 100),
      );
      showNotice({
        kind: 'success',
        title: isPublic ? 'Uploaded and published to Discover' : 'Uploaded — private, only you can see it',
      });
      reset();
      onOpenChange(false);
      onUploaded();
    } catch (error) {
      setProgress(null);
      showErrorWithHelp("Couldn't upload sound", {
        topic: 'upload',
        error,
        description: reasonOf(error, 'Unknown error'),
      });
    }
  };

  const busy = progress !== null;
  return (
    <Dialog
      open={open}
      onOpenChange={(next) => {
        if (!busy) onOpenChange(next);
      }}
      title="Upload sound"
      description="MP3, WAV, OGG, FLAC, WebM, AAC or M4A, up to 50MB."
      footer={
        <>
          <Button variant="ghost" disabled={busy} onClick={() => onOpenChange(false)}>
            Cancel
          </Button>
          <Button
            variant="primary"
            disabled={!file || !title || Boolean(titleError) || busy}
            onClick={() => void upload()}
          >
            {busy ? 'Uploading…' : 'Upload'}
          </Button>
        </>
      }
    >
      <div className="flex flex-col gap-4">
        <label
          className="flex cursor-pointer flex-col items-center gap-1 rounded-md border border-dashed border-line-strong bg-raised px-4 py-6 text-center hover:border-accent"
          onDragOver={(event) => event.preventDefault()}
          onDrop={(event) => {
            event.preventDefault();
            pick(event.dataTransfer.files[0]);
          }}
        >
          <span className="text-sm font-medium">{file ? file.name : 'Drop an audio file here, or choose one'}</span>
          <span className="text-xs text-fg-subtle">{file ? `${Math.ceil(file.size / 1024)} KB` : 'Audio file'}</span>
          <input
            type="file"
            aria-label="Audio file"
            accept="audio/*,.mp3,.wav,.ogg,.flac,.webm,.aac,.m4a"
            className="sr-only"
            disabled={busy}
            onChange={(event) => pick(event.target.files?.[0])}
          />
        </label>
        {fileError && (
          <p role="alert" className="text-sm text-danger-text">
            {fileError}
          </p>
        )}
        <SoundDetailsFields details={details} onChange={setDetails} disabled={busy} titleError={titleError} />
        <Toggle
          label="Publish to Discover"
          description="Anyone can find and play it."
          checked={isPublic}
          onCheckedChange={setIsPublic}
          disabled={busy}
        />
        {busy && <Progress label="Uploading" value={progress} />}
      </div>
    </Dialog>
  );
}
