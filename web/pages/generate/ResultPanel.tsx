import { useState } from 'react';
import { useNavigate } from 'react-router';
import { saveDownload } from '../../services/native/downloads';
import {
  downloadName,
  RESULT_MESSAGES,
  saveToLibrary,
  studioTrackRecord,
  PENDING_STUDIO_TRACK_KEY,
} from '../../services/generation/results';
import { Button } from '../../ui/Button';
import { ExportIcon, SaveIcon, StudioIcon } from '../../ui/icons';
import { showNotice } from '../../ui/notices';
import { formatClock } from '../../ui/clock';
import { WaveformPlayer } from '../../ui/WaveformPlayer';
import type { GeneratedItem } from './useGenerator';

function Facts({ item }: { item: GeneratedItem }) {
  const facts = [
    item.kind === 'sound-effects' ? 'Sound effect' : item.genre,
    item.mood,
    item.bpm !== undefined ? `${Math.round(item.bpm)} BPM` : undefined,
    item.key,
    item.duration !== undefined ? formatClock(item.duration) : undefined,
  ].filter(Boolean);
  return (
    <ul aria-label="About this take" className="flex flex-wrap gap-1">
      {facts.map((fact) => (
        <li key={fact} className="rounded bg-raised px-1.5 py-0.5 text-2xs font-medium text-fg-muted">
          {fact}
        </li>
      ))}
      {item.recovered && (
        <li className="rounded bg-accent-soft px-1.5 py-0.5 text-2xs font-medium text-accent-text">Recovered</li>
      )}
      {item.isLocal && (
        <li
          className="rounded bg-raised px-1.5 py-0.5 text-2xs font-medium text-warning-text"
          title="Made by the local generator on this computer, not the hosted AI service"
        >
          Made on this computer
        </li>
      )}
    </ul>
  );
}

/** The current take: its player, what it is, and what to do with it. */
export function ResultPanel({ item }: { item: GeneratedItem }) {
  const navigate = useNavigate();
  const [saving, setSaving] = useState(false);

  const save = async (isPublic: boolean) => {
    setSaving(true);
    const outcome = await saveToLibrary({ ...item, address: item.address }, isPublic, () =>
      showNotice({ kind: 'info', title: RESULT_MESSAGES.uploading }),
    );
    setSaving(false);
    if (outcome.ok) showNotice({ kind: 'success', title: outcome.message });
    else
      showNotice({
        kind: 'error',
        title: outcome.message,
        description: 'detail' in outcome ? outcome.detail : undefined,
      });
  };

  const download = async () => {
    try {
      const response = await fetch(item.playable);
      if (!response.ok) throw new Error(`HTTP ${response.status}`);
      await saveDownload(await response.blob(), downloadName(item.prompt, item.address));
    } catch (error) {
      showNotice({
        kind: 'error',
        title: "Couldn't download this take",
        description: error instanceof Error ? error.message : String(error),
      });
    }
  };

  const openInStudio = () =>
    void navigate('/studio', { state: { [PENDING_STUDIO_TRACK_KEY]: studioTrackRecord(item) } });

  return (
    <section aria-labelledby="current-take" className="flex flex-col gap-3 rounded-lg border border-line bg-panel p-4">
      <div className="flex flex-wrap items-start justify-between gap-2">
        <div className="flex min-w-0 flex-col gap-1">
          <h2 id="current-take" className="truncate text-sm font-semibold" title={item.title}>
            {item.title}
          </h2>
          <Facts item={item} />
        </div>
        <div className="flex flex-wrap gap-1.5">
          <Button size="sm" disabled={saving} onClick={() => void save(false)}>
            <SaveIcon aria-hidden />
            Save to library
          </Button>
          <Button size="sm" disabled={saving} onClick={() => void save(true)}>
            Publish
          </Button>
          <Button size="sm" onClick={() => void download()}>
            <ExportIcon aria-hidden />
            Download
          </Button>
          <Button size="sm" variant="primary" onClick={openInStudio}>
            <StudioIcon aria-hidden />
            Open in studio
          </Button>
        </div>
      </div>
      <WaveformPlayer
        key={item.playable}
        src={item.playable}
        label={item.title}
        autoPlay
        onError={(message) => showNotice({ kind: 'error', title: "Couldn't play this take", description: message })}
      />
    </section>
  );
}
