/**
 * The one player of the library pages: a single audio element for the whole page, a queue, and
 * the state the player bar shows. It keeps playing across page changes. A load error of a stored
 * address is retried once with a freshly signed address (signing is handed in by the page, which
 * knows how); any other failure stops with `loadError` set for the page to show.
 */
import { useStore } from 'zustand';
import { createStore } from 'zustand/vanilla';
import { clamp } from '../../audio/math';
import { recentlyPlayedSounds } from '../browserStorage/recentList';
import { moveTo, removeAt, stepIndex } from './playerQueue';

/** What the player plays: a library sound row, or a generation shown as one ("gen-<id>"). */
export interface PlayerTrack {
  id: string;
  title: string;
  file_url: string;
  artist?: string | null;
}

export const PLAYBACK_RATES = [0.5, 0.75, 1, 1.25, 1.5] as const;
const VOLUME_KEY = 'playerVolume';
const PAUSE_FADE_MS = 50;

export interface PlayerState {
  currentTrack: PlayerTrack | null;
  isPlaying: boolean;
  currentTime: number;
  duration: number;
  volume: number;
  isMuted: boolean;
  playlist: PlayerTrack[];
  currentIndex: number;
  isLoading: boolean;
  playbackRate: number;
  /** Why the current track would not load, after its one retry. */
  loadError: string | null;
}

/** The stored volume: a number from 0 to 1; anything else reads as 1. */
export function readStoredVolume(text: string | null): number {
  const n = text === null || text.trim() === '' ? Number.NaN : Number(text);
  return Number.isFinite(n) && n >= 0 && n <= 1 ? n : 1;
}

function storedVolume(): number {
  try {
    return readStoredVolume(localStorage.getItem(VOLUME_KEY));
  } catch {
    return 1;
  }
}

export interface PlayerDeps {
  /** A freshly signed form of a stored address, or null when it is not one or cannot be signed. */
  resign(url: string): Promise<string | null>;
}

export function createPlayer(makeAudio: () => HTMLAudioElement = () => new Audio()) {
  const store = createStore<PlayerState>()(() => ({
    currentTrack: null,
    isPlaying: false,
    currentTime: 0,
    duration: 0,
    volume: storedVolume(),
    isMuted: false,
    playlist: [],
    currentIndex: -1,
    isLoading: false,
    playbackRate: 1,
    loadError: null,
  }));
  const set = store.setState;
  const get = store.getState;
  let deps: PlayerDeps = { resign: async () => null };
  let element: HTMLAudioElement | undefined;
  /** The track whose load error was already retried (at most once per start of a track). */
  let retried: PlayerTrack | null = null;
  let fade: ReturnType<typeof setInterval> | undefined;
  let unmutedVolume = get().volume || 1;

  const cancelFade = () => {
    if (fade === undefined) return;
    clearInterval(fade);
    fade = undefined;
    if (element) element.volume = get().isMuted ? 0 : get().volume;
  };

  const audio = (): HTMLAudioElement => {
    if (element) return element;
    const el = makeAudio();
    el.preload = 'auto';
    el.volume = get().isMuted ? 0 : get().volume;
    el.addEventListener('timeupdate', () => set({ currentTime: el.currentTime }));
    el.addEventListener('durationchange', () => set({ duration: Number.isFinite(el.duration) ? el.duration : 0 }));
    el.addEventListener('playing', () => set({ isPlaying: true, isLoading: false }));
    el.addEventListener('pause', () => set({ isPlaying: false }));
    el.addEventListener('ended', () => void playNext(true));
    el.addEventListener('error', () => void recover());
    element = el;
    return el;
  };

  const start = async (el: HTMLAudioElement, track: PlayerTrack): Promise<void> => {
    try {
      await el.play();
      if (get().currentTrack !== track) return;
      set({ isPlaying: true, isLoading: false });
      if (!track.id.startsWith('gen-')) recentlyPlayedSounds.push(track.id);
    } catch (error) {
      // A refused autoplay only clears the flags; a load failure arrives as the element's error
      // event, and a source replaced while starting is the newer track's business.
      if (get().currentTrack === track && error instanceof DOMException && error.name === 'NotAllowedError') {
        set({ isPlaying: false, isLoading: false });
      }
    }
  };

  const load = (track: PlayerTrack, autoplay: boolean, keepRetry = false): void => {
    const el = audio();
    cancelFade();
    if (!keepRetry) retried = null;
    const index = get().playlist.findIndex((entry) => entry.id === track.id);
    set({
      currentTrack: track,
      currentIndex: index >= 0 ? index : get().currentIndex,
      isLoading: true,
      loadError: null,
      currentTime: 0,
      duration: 0,
    });
    el.src = track.file_url;
    el.playbackRate = get().playbackRate;
    if (autoplay) void start(el, track);
    else set({ isLoading: false, isPlaying: false });
  };

  const recover = async (): Promise<void> => {
    const track = get().currentTrack;
    const el = element;
    if (!track || !el || !el.getAttribute('src')) return;
    if (retried !== track) {
      retried = track;
      const wasPlaying = get().isPlaying || get().isLoading;
      const fresh = await deps.resign(track.file_url).catch(() => null);
      if (fresh && get().currentTrack === track) {
        const renewed = { ...track, file_url: fresh };
        retried = renewed;
        set((state) => ({
          playlist: state.playlist.map((entry) => (entry.id === track.id ? renewed : entry)),
        }));
        load(renewed, wasPlaying, true);
        return;
      }
    }
    if (get().currentTrack?.id === track.id) {
      set({ isLoading: false, isPlaying: false, loadError: `Couldn't play "${track.title}"` });
    }
  };

  const playNext = async (atEnd = false): Promise<void> => {
    const { playlist, currentIndex } = get();
    if (playlist.length === 0) {
      if (atEnd) set({ isPlaying: false });
      return;
    }
    const next = playlist[stepIndex(playlist.length, currentIndex, 1)];
    if (next) play(next);
  };

  function play(track?: PlayerTrack): void {
    cancelFade();
    if (!track) {
      const current = get().currentTrack;
      if (current && element) void start(element, current);
      return;
    }
    if (!track.file_url) {
      console.error('Cannot play track with empty file_url:', track);
      return;
    }
    // Object addresses belong to a page that made them; once it is gone they play nothing.
    if (track.file_url.startsWith('blob:')) return;
    load(track, true);
  }

  function pause(): void {
    const el = element;
    if (!el || el.paused) return;
    cancelFade();
    const from = el.volume;
    const started = performance.now();
    fade = setInterval(() => {
      const progress = Math.min(1, (performance.now() - started) / PAUSE_FADE_MS);
      el.volume = from * (1 - progress);
      if (progress >= 1) {
        cancelFade();
        el.pause();
      }
    }, 10);
    set({ isPlaying: false });
  }

  const detach = () => {
    cancelFade();
    if (!element) return;
    element.pause();
    element.removeAttribute('src');
    element.load();
  };

  const setVolume = (volume: number) => {
    const v = clamp(Number.isFinite(volume) ? volume : 1, 0, 1);
    if (v > 0) unmutedVolume = v;
    try {
      localStorage.setItem(VOLUME_KEY, String(v));
    } catch {
      // The volume still applies for this page.
    }
    set({ volume: v, isMuted: v === 0 });
    if (element && fade === undefined) element.volume = v;
  };

  return {
    store,
    configure(next: PlayerDeps) {
      deps = next;
    },
    play,
    pause,
    togglePlay() {
      if (get().isPlaying) pause();
      else play();
    },
    next: () => void playNext(),
    previous() {
      const { playlist, currentIndex } = get();
      const previous = playlist[stepIndex(playlist.length, currentIndex, -1)];
      if (previous) play(previous);
    },
    seek(seconds: number) {
      if (!element) return;
      const to = clamp(seconds, 0, get().duration || 0);
      element.currentTime = to;
      set({ currentTime: to });
    },
    setVolume,
    toggleMute() {
      if (get().isMuted) setVolume(unmutedVolume || 1);
      else {
        set({ isMuted: true });
        if (element && fade === undefined) element.volume = 0;
      }
    },
    setPlaybackRate(rate: number) {
      set({ playbackRate: rate });
      if (element) element.playbackRate = rate;
    },
    /** Replaces the queue and plays its entry `startIndex` when there is one. */
    setPlaylist(tracks: PlayerTrack[], startIndex = 0) {
      set({ playlist: [...tracks], currentIndex: -1 });
      const first = tracks[startIndex];
      if (first) play(first);
    },
    addToQueue(tracks: PlayerTrack[]) {
      set((state) => ({ playlist: [...state.playlist, ...tracks] }));
    },
    removeFromQueue(index: number) {
      const { playlist, currentIndex, removedCurrent } = removeAt(get(), index);
      set({ playlist, currentIndex });
      if (!removedCurrent) return;
      if (playlist.length === 0) detach();
      else element?.pause();
      const current = playlist[currentIndex] ?? null;
      set({ isPlaying: false, currentTrack: current });
      if (current) load(current, false);
    },
    moveInQueue(from: number, to: number) {
      set(moveTo(get(), from, to));
    },
    clearQueue() {
      detach();
      set({
        playlist: [],
        currentIndex: -1,
        currentTrack: null,
        isPlaying: false,
        isLoading: false,
        currentTime: 0,
        duration: 0,
        loadError: null,
      });
    },
  };
}

export type Player = ReturnType<typeof createPlayer>;

/** The page's player. */
export const player = createPlayer();

export function usePlayer<T>(selector: (state: PlayerState) => T): T {
  return useStore(player.store, selector);
}
