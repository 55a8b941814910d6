import { useRef, type ReactNode } from 'react';
import { addAudioFileTrack } from '../../studio/store/trackActions';
import { showNotice } from '../../ui/notices';

/** The length of an audio file in seconds, as the browser decodes it; rejects when it cannot. */
async function audioDuration(file: File): Promise<number> {
  const decoder = new OfflineAudioContext(1, 1, 44_100);
  return (await decoder.decodeAudioData(await file.arrayBuffer())).duration;
}

/**
 * "Import audio": a file chooser for audio files; each chosen file becomes a new track holding it.
 * The page-local address is stored as the user's sound when the project is saved.
 */
export function useAudioImport(): { open: () => void; chooser: ReactNode } {
  const input = useRef<HTMLInputElement>(null);

  const importFiles = async (files: FileList) => {
    for (const file of Array.from(files)) {
      const audioUrl = URL.createObjectURL(file);
      try {
        addAudioFileTrack({ name: file.name, audioUrl, durationSeconds: await audioDuration(file) });
      } catch {
        URL.revokeObjectURL(audioUrl);
        showNotice({ kind: 'error', title: `Could not read "${file.name}" as audio.` });
      }
    }
  };

  const chooser = (
    <input
      ref={input}
      type="file"
      accept="audio/*"
      multiple
      hidden
      aria-label="Audio files to import"
      onChange={(event) => {
        const { files } = event.currentTarget;
        if (files?.length) void importFiles(files).finally(() => (event.target.value = ''));
      }}
    />
  );
  return { open: () => input.current?.click(), chooser };
}
