/**
 * The optional audio cache of the web edition: a service worker ("/audio-cache-sw.js") that keeps
 * played audio in the browser so it starts at once the next time. Off unless local storage holds
 * "qv_audio_sw" = "1". The desktop window has no service workers (WebKitGTK offers none on app://),
 * so there it is unavailable and says so.
 */
import { localStore } from './browserStorage/localStore';
import { isDesktop } from './native/shellBridge';

export const AUDIO_CACHE_FLAG = 'qv_audio_sw';
export const AUDIO_CACHE_WORKER = '/audio-cache-sw.js';

export type AudioCacheSupport = 'available' | 'desktop' | 'unsupported';

export function audioCacheSupport(): AudioCacheSupport {
  if (isDesktop()) return 'desktop';
  return typeof navigator !== 'undefined' && 'serviceWorker' in navigator && window.isSecureContext
    ? 'available'
    : 'unsupported';
}

export function isAudioCacheOn(): boolean {
  try {
    return localStore()?.getItem(AUDIO_CACHE_FLAG) === '1';
  } catch {
    return false;
  }
}

async function register(): Promise<void> {
  await navigator.serviceWorker.register(AUDIO_CACHE_WORKER, { scope: '/' });
}

async function unregister(): Promise<void> {
  const registrations = await navigator.serviceWorker.getRegistrations();
  const ours = registrations.filter((registration) =>
    [registration.active, registration.waiting, registration.installing].some((worker) =>
      worker?.scriptURL.endsWith(AUDIO_CACHE_WORKER),
    ),
  );
  await Promise.all(ours.map((registration) => registration.unregister()));
}

/** Turns the cache on or off and remembers the choice; rejects with the browser's reason. */
export async function setAudioCache(on: boolean): Promise<void> {
  if (audioCacheSupport() !== 'available') throw new Error('Service workers are not available here.');
  if (on) await register();
  else await unregister();
  try {
    if (on) localStorage.setItem(AUDIO_CACHE_FLAG, '1');
    else localStorage.removeItem(AUDIO_CACHE_FLAG);
  } catch {
    // The worker is registered either way; the choice is only not remembered.
  }
}

/** At start: registers the worker when the cache was turned on earlier. */
export function startAudioCacheIfOn(): void {
  if (isAudioCacheOn() && audioCacheSupport() === 'available') {
    register().catch((error: unknown) => console.warn('Audio cache could not start:', error));
  }
}
