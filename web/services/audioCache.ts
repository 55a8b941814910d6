/**
 * The optional audio cache of the web edition: the interface's one service worker ("/sw.js", which
 * loads "/audio-cache-sw.js") keeps played audio in the browser so it starts at once next time.
 * The cache "qv-audio-v1" existing is what turns it on in the worker; local storage "qv_audio_sw"
 * = "1" remembers the choice for the page. The desktop window has no service workers (WebKitGTK
 * offers none on app://), so there it is unavailable and says so.
 */
import { localStore } from './browserStorage/localStore';
import { isDesktop } from './native/shellBridge';

export const AUDIO_CACHE_FLAG = 'qv_audio_sw';
export const AUDIO_CACHE_NAME = 'qv-audio-v1';
const APP_WORKER = '/sw.js';

export type AudioCacheSupport = 'available' | 'desktop' | 'unsupported';

export function audioCacheSupport(): AudioCacheSupport {
  if (isDesktop()) return 'desktop';
  return typeof navigator !== 'undefined' &&
    'serviceWorker' in navigator &&
    typeof caches !== 'undefined' &&
    window.isSecureContext
    ? 'available'
    : 'unsupported';
}

export function isAudioCacheOn(): boolean {
  return localStore()?.getItem(AUDIO_CACHE_FLAG) === '1';
}

/** Turns the cache on or off and remembers the choice; rejects with the browser's reason. */
export async function setAudioCache(on: boolean): Promise<void> {
  if (audioCacheSupport() !== 'available') throw new Error('Service workers are not available here.');
  if (on) {
    await caches.open(AUDIO_CACHE_NAME);
    await navigator.serviceWorker.register(APP_WORKER, { scope: '/' });
  } else {
    // The worker stays for notifications; without its cache it lets audio pass untouched.
    await caches.delete(AUDIO_CACHE_NAME);
  }
  try {
    if (on) localStorage.setItem(AUDIO_CACHE_FLAG, '1');
    else localStorage.removeItem(AUDIO_CACHE_FLAG);
  } catch {
    // The cache is on or off either way; the choice is only not remembered for this page.
  }
}

/** At start: makes sure the worker runs when the cache was turned on earlier. */
export function startAudioCacheIfOn(): void {
  if (!isAudioCacheOn() || audioCacheSupport() !== 'available') return;
  navigator.serviceWorker
    .register(APP_WORKER, { scope: '/' })
    .catch((error: unknown) => console.warn('Audio cache could not start:', error));
}
