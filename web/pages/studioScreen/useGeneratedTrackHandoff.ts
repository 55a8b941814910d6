import { useEffect, useRef } from 'react';
import { useLocation, useNavigate } from 'react-router';
import { readFinite, readRecord, readText } from '../../services/readers';
import { PENDING_STUDIO_TRACK_KEY, type PendingStudioTrack } from '../../services/generation/results';
import { mediaUrlSigner } from '../../studio/media/mediaUrls';
import { useStudio } from '../../studio/store/studioStore';
import { addGeneratedTrack } from '../../studio/store/trackActions';
import { showNotice } from '../../ui/notices';

export const HANDOFF_MESSAGES = {
  noAudio: 'That generation arrived without audio — check My Sounds, or try generating again.',
  failed: 'The generated audio could not be added to the arrangement — it is safe in My Sounds, drag it in from there.',
  added: (name: string) => `Added "${name}" to project`,
} as const;

const FALLBACK_SECONDS = 30;
const MEASURE_LIMIT_MS = 15_000;

/** The record from the navigation state, or else from session storage (removed there once read). */
function takeRecord(state: unknown): Partial<PendingStudioTrack> | null {
  const fromState = readRecord(readRecord(state)?.[PENDING_STUDIO_TRACK_KEY]);
  if (fromState) return fromState;
  try {
    const text = sessionStorage.getItem(PENDING_STUDIO_TRACK_KEY);
    if (text === null) return null;
    sessionStorage.removeItem(PENDING_STUDIO_TRACK_KEY);
    return readRecord(JSON.parse(text)) ?? null;
  } catch {
    return null;
  }
}

/** The audio's length as the browser reads it from the file's header; rejects when it cannot. */
function measureSeconds(url: string): Promise<number> {
  return new Promise((resolve, reject) => {
    const audio = new Audio();
    const timer = setTimeout(() => finish(new Error('no duration in time')), MEASURE_LIMIT_MS);
    function finish(outcome: number | Error) {
      clearTimeout(timer);
      audio.removeAttribute('src');
      if (typeof outcome === 'number') resolve(outcome);
      else reject(outcome);
    }
    audio.preload = 'metadata';
    audio.onloadedmetadata = () =>
      Number.isFinite(audio.duration) && audio.duration > 0 ? finish(audio.duration) : finish(new Error('no duration'));
    audio.onerror = () => finish(new Error('unreadable audio'));
    audio.src = url;
  });
}

async function addToProject(record: Partial<PendingStudioTrack>): Promise<void> {
  const stored = readText(record.audioUrl);
  if (!stored) {
    showNotice({ kind: 'error', title: HANDOFF_MESSAGES.noAudio });
    return;
  }
  const name = readText(record.name)?.trim() || 'Generated Audio';
  try {
    const audioUrl = (await mediaUrlSigner.sign([stored])).get(stored) ?? stored;
    const given = readFinite(record.duration);
    const durationSeconds = await measureSeconds(audioUrl).catch(() =>
      given !== undefined && given > 0 ? given : FALLBACK_SECONDS,
    );
    if (!addGeneratedTrack({ name, audioUrl, durationSeconds, bpm: readFinite(record.bpm) })) {
      throw new Error('the project refused the track');
    }
    showNotice({ kind: 'success', title: HANDOFF_MESSAGES.added(name) });
  } catch {
    showNotice({ kind: 'error', title: HANDOFF_MESSAGES.failed, durationMs: 10_000 });
  }
}

/**
 * Takes a generation handed over by the Generate page (navigation state) or another page (session
 * storage) once the project has loaded, and adds it as an audio track. The record is cleared from
 * the navigation state, so going back and forth does not add it twice.
 */
export function useGeneratedTrackHandoff(): void {
  const loading = useStudio((s) => s.isLoadingProject);
  const location = useLocation();
  const navigate = useNavigate();
  // Each arrival is looked at once, even when effects run twice for one address.
  const handled = useRef<string | null>(null);

  useEffect(() => {
    if (loading || handled.current === location.key) return;
    handled.current = location.key;
    const record = takeRecord(location.state);
    if (!record) return;
    if (location.state) void navigate(`${location.pathname}${location.search}`, { replace: true, state: null });
    void addToProject(record);
  }, [loading, location, navigate]);
}
