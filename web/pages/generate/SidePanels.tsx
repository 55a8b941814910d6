import { useState, useSyncExternalStore } from 'react';
import { audioCacheSupport, isAudioCacheOn, setAudioCache } from '../../services/audioCache';
import { generatePreferences, type HistoryEntry } from '../../services/generation/preferences';
import { classes } from '../../ui/classes';
import { IconButton } from '../../ui/IconButton';
import { DeleteIcon, PinIcon, PlayIcon } from '../../ui/icons';
import { showNotice } from '../../ui/notices';
import { Toggle } from '../../ui/Toggle';
import { formatClock } from '../../ui/clock';
import type { GeneratedItem } from './useGenerator';

const PANEL = 'flex flex-col gap-2 rounded-lg border border-line bg-panel p-3';
const HEADING = 'text-2xs font-semibold tracking-wider text-fg-subtle uppercase';

/** The finished generations of this visit and the recent ones, newest first; choosing one plays it. */
export function RecentList({
  items,
  current,
  onChoose,
}: {
  items: GeneratedItem[];
  current: GeneratedItem | null;
  onChoose: (item: GeneratedItem) => void;
}) {
  return (
    <section aria-labelledby="recent-heading" className={PANEL}>
      <h2 id="recent-heading" className={HEADING}>
        Recent generations
      </h2>
      {items.length === 0 ? (
        <p className="text-xs text-fg-subtle">Your generated songs and sound effects appear here.</p>
      ) : (
        <ul aria-label="Recent generations" className="-mx-1 flex max-h-80 flex-col overflow-y-auto">
          {items.map((item) => (
            <li key={item.id}>
              <button
                type="button"
                onClick={() => onChoose(item)}
                aria-current={item.id === current?.id}
                className={classes(
                  'flex w-full items-center gap-2 rounded px-1 py-1.5 text-left hover:bg-hover',
                  item.id === current?.id && 'bg-accent-soft',
                )}
              >
                <PlayIcon aria-hidden className="size-3.5 shrink-0 text-fg-subtle" />
                <span className="min-w-0 flex-1 truncate text-xs">{item.title}</span>
                <span className="shrink-0 text-2xs text-fg-subtle tabular-nums">
                  {item.duration !== undefined ? formatClock(item.duration) : ''}
                </span>
              </button>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}

function subscribeToHistory(listener: () => void): () => void {
  window.addEventListener('storage', listener);
  window.addEventListener('prompt-history', listener);
  return () => {
    window.removeEventListener('storage', listener);
    window.removeEventListener('prompt-history', listener);
  };
}

let historySnapshot: { text: string; entries: HistoryEntry[] } = { text: '', entries: [] };

/** The stored history, with a snapshot that only changes when the stored list does. */
function readHistory(): HistoryEntry[] {
  const entries = generatePreferences.history();
  const text = JSON.stringify(entries);
  if (text !== historySnapshot.text) historySnapshot = { text, entries };
  return historySnapshot.entries;
}

/** Tells the history panel that the stored list changed in this tab. */
export function historyChanged(): void {
  window.dispatchEvent(new Event('prompt-history'));
}

/** Earlier prompts, pinned ones first, to use again. */
export function PromptHistory({ onUse }: { onUse: (prompt: string) => void }) {
  const history = useSyncExternalStore(subscribeToHistory, readHistory, () => []);
  const ordered = [...history.filter((entry) => entry.pinned), ...history.filter((entry) => !entry.pinned)];
  const change = (apply: () => void) => {
    apply();
    historyChanged();
  };
  return (
    <section aria-labelledby="history-heading" className={PANEL}>
      <h2 id="history-heading" className={HEADING}>
        Prompt history
      </h2>
      {ordered.length === 0 ? (
        <p className="text-xs text-fg-subtle">Prompts you generate with are kept here to use again.</p>
      ) : (
        <ul aria-label="Prompt history" className="-mx-1 flex max-h-64 flex-col overflow-y-auto">
          {ordered.map((entry) => (
            <li key={entry.prompt} className="group flex items-center gap-1 rounded px-1 hover:bg-hover">
              <button
                type="button"
                className="min-w-0 flex-1 truncate py-1.5 text-left text-xs text-fg-muted hover:text-fg"
                title={entry.prompt}
                onClick={() => onUse(entry.prompt)}
              >
                {entry.prompt}
              </button>
              <IconButton
                icon={PinIcon}
                size="sm"
                label={entry.pinned ? 'Unpin prompt' : 'Pin prompt'}
                pressed={entry.pinned}
                onClick={() => change(() => generatePreferences.setPinned(entry.prompt, !entry.pinned))}
              />
              <IconButton
                icon={DeleteIcon}
                size="sm"
                label="Remove prompt"
                onClick={() => change(() => generatePreferences.forget(entry.prompt))}
              />
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}

const CACHE_DESCRIPTIONS = {
  available: 'Keeps played audio in this browser (up to 300 MB) so it starts at once next time.',
  desktop:
    'Not available in the desktop app: its window has no service workers. Audio streams from your library instead.',
  unsupported: 'This browser cannot run the cache here (service workers need a secure address).',
} as const;

/** The optional audio cache, offered where the browser can run it and explained where it cannot. */
export function AudioCacheSetting() {
  const support = audioCacheSupport();
  const [on, setOn] = useState(isAudioCacheOn);
  const [busy, setBusy] = useState(false);
  return (
    <section aria-label="Audio cache" className={PANEL}>
      <Toggle
        label="Audio cache"
        description={CACHE_DESCRIPTIONS[support]}
        checked={support === 'available' && on}
        disabled={support !== 'available' || busy}
        onCheckedChange={(next) => {
          setBusy(true);
          setAudioCache(next)
            .then(() => setOn(next))
            .catch((error: unknown) =>
              showNotice({
                kind: 'error',
                title: 'Could not change the audio cache',
                description: error instanceof Error ? error.message : String(error),
              }),
            )
            .finally(() => setBusy(false));
        }}
      />
    </section>
  );
}
