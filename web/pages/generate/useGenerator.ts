import { useCallback, useEffect, useRef, useState } from 'react';
import { generationDisplay, recentGenerations, type GenerationRow } from '../../services/backend/generations';
import {
  invokeGeneration,
  lookUpOutcome,
  outcomeOfRow,
  type GenerationReply,
} from '../../services/generation/invokeGeneration';
import { pendingGenerations } from '../../services/generation/pendingGenerations';
import { generatePreferences } from '../../services/generation/preferences';
import type { GenerationRequest } from '../../services/generation/request';
import { RESULT_MESSAGES, resultAddress } from '../../services/generation/results';
import { showErrorWithHelp } from '../../services/diagnostics/page';
import { mediaUrlSigner } from '../../studio/media/mediaUrls';
import { showNotice } from '../../ui/notices';
import { failureNotice, type GenerationNotice } from './generationNotices';

export const PAGE_MESSAGES = {
  generated: 'Track generated',
  notStored: 'Track generated but not saved',
  notStoredDetail: 'Storage is unavailable, so this take is only in this tab. Download it now to keep it.',
  stopped: 'Stopped waiting',
  stoppedDetail: 'The generation may still finish; it will show here the next time you open this page.',
  checking: 'Checking interrupted generations…',
  recovered: 'Your interrupted generation is ready',
  stillUnconfirmed: 'Generation outcome is still unconfirmed',
  stillUnconfirmedDetail: 'Check your generated songs before retrying.',
} as const;

const LIST_LIMIT = 50;

/** One finished generation as the page lists and plays it. */
export interface GeneratedItem {
  id: string;
  prompt: string;
  /** The stored address (unsigned), or the data address of audio that was not stored. */
  address: string;
  /** What the player loads: the signed form of a stored address. */
  playable: string;
  title: string;
  kind: 'music' | 'sound-effects';
  duration?: number;
  bpm?: number;
  key?: string;
  genre?: string;
  mood?: string;
  isLocal: boolean;
  recovered: boolean;
  notStored: boolean;
}

/** What the page adds to a request so the result shows its own description. */
export interface RunDetails {
  /** The prompt as the user typed it. */
  prompt: string;
  genre?: string;
  mood?: string;
  key?: string;
  bpm?: number;
}

export type GeneratorStatus = 'idle' | 'checking' | 'generating';

/** Error notices carry their help topic; the call itself already reported the failure. */
function showFailure(notice: GenerationNotice | null, error: Error): void {
  if (!notice) return;
  if (notice.topic) {
    showErrorWithHelp(notice.title, { topic: notice.topic, description: notice.description, error, report: false });
  } else showNotice({ kind: notice.kind, title: notice.title, description: notice.description });
}

async function playable(address: string): Promise<string> {
  return (await mediaUrlSigner.sign([address])).get(address) ?? address;
}

function itemFromRow(row: GenerationRow, playableAddress: string): GeneratedItem {
  const display = generationDisplay(row);
  return {
    id: row.id,
    prompt: row.prompt,
    address: row.resultUrl ?? '',
    playable: playableAddress,
    title: display.title,
    kind: row.type === 'sound-effects' ? 'sound-effects' : 'music',
    duration: display.duration,
    bpm: display.bpm,
    key: display.key,
    genre: display.genre,
    mood: display.mood,
    isLocal: display.isLocal,
    recovered: false,
    notStored: false,
  };
}

function itemFromReply(reply: GenerationReply, request: GenerationRequest, details: RunDetails, address: string) {
  // What was made (the reply's fields, then its metadata) wins over what was asked for.
  const made = Object.fromEntries(
    Object.entries({ title: reply.title, bpm: reply.bpm, key: reply.key, genre: reply.genre, mood: reply.mood }).filter(
      ([, value]) => value !== undefined,
    ),
  );
  const metadata = { ...request.metadata, title: request.title, ...reply.metadata, ...made };
  const display = generationDisplay({ prompt: details.prompt, metadata });
  return {
    id: reply.generationId ?? request.requestId,
    prompt: details.prompt,
    address,
    title: display.title,
    kind: request.kind,
    duration: reply.duration ?? display.duration ?? request.duration,
    bpm: display.bpm,
    key: display.key,
    genre: display.genre,
    mood: display.mood,
    isLocal: reply.isDemo === true || display.isLocal,
    recovered: reply.recovered === true,
    notStored: reply.notStored === true,
  } satisfies Omit<GeneratedItem, 'playable'>;
}

/**
 * The Generate page's work: one generation at a time, cancelling the wait, the check of
 * interrupted generations on opening, and the list of finished ones (newest first, at most 50).
 */
export function useGenerator(userId: string | null) {
  const [status, setStatus] = useState<GeneratorStatus>('idle');
  const [items, setItems] = useState<GeneratedItem[]>([]);
  const [current, setCurrent] = useState<GeneratedItem | null>(null);
  const [failure, setFailure] = useState<{ title: string; description: string } | null>(null);
  const [startedAt, setStartedAt] = useState<number | null>(null);
  const controller = useRef<AbortController | null>(null);
  const busy = useRef(false);

  const addItem = useCallback((item: GeneratedItem) => {
    setItems((list) => [item, ...list.filter((other) => other.id !== item.id)].slice(0, LIST_LIMIT));
    setCurrent(item);
  }, []);

  // On opening: settle interrupted generations first (new runs wait), then list the recent ones.
  useEffect(() => {
    if (!userId) return;
    const opening = new AbortController();
    busy.current = true;
    void (async () => {
      const pending = pendingGenerations.read(userId);
      if (pending.length > 0) {
        setStatus('checking');
        showNotice({ kind: 'info', title: PAGE_MESSAGES.checking });
      }
      for (const entry of pending) {
        const row = await lookUpOutcome(userId, entry.requestId, opening.signal);
        if (opening.signal.aborted) return;
        const { data, error } = outcomeOfRow(row, entry.requestId);
        if (row) pendingGenerations.remove(entry.requestId);
        if (data && row) {
          addItem({ ...itemFromRow(row, await playable(row.resultUrl ?? '')), recovered: true });
          showNotice({ kind: 'success', title: PAGE_MESSAGES.recovered });
        } else if (row && error) {
          showNotice({ kind: 'error', title: error.message });
        } else {
          showNotice({
            kind: 'warning',
            title: PAGE_MESSAGES.stillUnconfirmed,
            description: PAGE_MESSAGES.stillUnconfirmedDetail,
          });
        }
      }
      busy.current = false;
      setStatus('idle');
      try {
        const rows = await recentGenerations(userId);
        const signed = await mediaUrlSigner.sign(rows.map((row) => row.resultUrl ?? ''));
        if (opening.signal.aborted) return;
        const listed = rows.map((row) => itemFromRow(row, signed.get(row.resultUrl ?? '') ?? row.resultUrl ?? ''));
        setItems((list) => {
          const ids = new Set(list.map((item) => item.id));
          return [...list, ...listed.filter((item) => !ids.has(item.id))].slice(0, LIST_LIMIT);
        });
      } catch (error) {
        console.warn('Could not list recent generations', error);
      }
    })();
    return () => {
      opening.abort();
      busy.current = false;
    };
  }, [userId, addItem]);

  const run = useCallback(
    async (request: GenerationRequest, details: RunDetails): Promise<boolean> => {
      if (busy.current) return false;
      busy.current = true;
      const abort = new AbortController();
      controller.current = abort;
      setStatus('generating');
      setStartedAt(Date.now());
      setFailure(null);
      try {
        const { data, error } = await invokeGeneration(request, abort.signal);
        if (error || !data) {
          const failure = error ?? new Error(RESULT_MESSAGES.noAudio);
          const notice = failureNotice(failure);
          showFailure(notice, failure);
          if (notice) setFailure({ title: notice.title, description: notice.description });
          return false;
        }
        const address = resultAddress(data);
        if (!address) {
          showNotice({ kind: 'error', title: RESULT_MESSAGES.noAudio });
          setFailure({ title: RESULT_MESSAGES.noAudio, description: 'The service answered without audio.' });
          return false;
        }
        const base = itemFromReply(data, request, details, address);
        addItem({ ...base, playable: data.audioUrl ? await playable(address) : address });
        if (data.notStored) {
          showNotice({
            kind: 'warning',
            title: PAGE_MESSAGES.notStored,
            description: data.userMessage || PAGE_MESSAGES.notStoredDetail,
            durationMs: 10_000,
          });
        } else showNotice({ kind: 'success', title: PAGE_MESSAGES.generated });
        generatePreferences.remember(details.prompt);
        if (details.genre) {
          const { bpm, key, mood } = details;
          generatePreferences.rememberGenreSettings(details.genre, { bpm, key, mood, duration: request.duration });
        }
        return true;
      } finally {
        busy.current = false;
        controller.current = null;
        setStatus('idle');
        setStartedAt(null);
      }
    },
    [addItem],
  );

  const cancel = useCallback(() => {
    if (!controller.current) return;
    controller.current.abort();
    showNotice({ kind: 'info', title: PAGE_MESSAGES.stopped, description: PAGE_MESSAGES.stoppedDetail });
  }, []);

  return { status, items, current, setCurrent, failure, startedAt, run, cancel };
}
