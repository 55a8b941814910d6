/*
 * Audio cache of the web edition, loaded into the interface's one worker (/sw.js). It works only
 * while the cache "qv-audio-v1" exists: the page creates it when the user turns the cache on and
 * deletes it when they turn it off. Audio requests are then answered cache-first; a hit is
 * refreshed in the background. Only complete, readable answers (status 200, not opaque) are
 * stored, and the cache is kept within 300 MiB after every store as well as on activation,
 * evicting the oldest entries first. Every other request passes untouched.
 */
const CACHE_NAME = 'qv-audio-v1';
const CACHE_PREFIX = 'qv-audio-';
const LIMIT_BYTES = 300 * 1024 * 1024;
const AUDIO_PATH = /\.(?:mp3|wav|flac|ogg|aac|m4a)$/i;
const LIBRARY_AUDIO = ['/storage/v1/object/public/sounds/', '/storage/v1/object/sign/sounds/'];
const STORED_OBJECT = '/storage/v1/object/';

function isAudioRequest(request) {
  if (request.method !== 'GET') return false;
  if (LIBRARY_AUDIO.some((part) => request.url.includes(part))) return true;
  try {
    return AUDIO_PATH.test(new URL(request.url).pathname);
  } catch {
    return false;
  }
}

/** Stored objects are kept under their address without the query, so a renewed signature still hits. */
function cacheKey(url) {
  return url.includes(STORED_OBJECT) ? url.split('?')[0] : url;
}

/** Error answers and opaque ones (whose status cannot be read) are never kept. */
function isStorable(response) {
  return response.status === 200 && response.type !== 'opaque';
}

async function entrySize(response) {
  if (!response) return 0;
  const length = Number(response.headers.get('content-length'));
  if (Number.isFinite(length) && length > 0) return length;
  return (await response.clone().blob()).size;
}

/** Evicts the oldest entries until the cache holds at most the limit. */
async function trim(cache) {
  const keys = await cache.keys();
  const sizes = await Promise.all(keys.map(async (key) => entrySize(await cache.match(key))));
  let total = sizes.reduce((sum, size) => sum + size, 0);
  for (let i = 0; i < keys.length && total > LIMIT_BYTES; i++) {
    await cache.delete(keys[i]);
    total -= sizes[i];
  }
}

// Stores and trims one after another, so two trims never count the same entries.
let writes = Promise.resolve();
function store(cache, key, response) {
  writes = writes
    .then(async () => {
      if (!isStorable(response)) return;
      await cache.put(key, response);
      await trim(cache);
    })
    .catch(() => undefined);
  return writes;
}

/** The whole file, without the Range the media element asked for, so it can be kept. */
function fetchWhole(request) {
  return fetch(request.url, {
    credentials: request.credentials,
    mode: request.mode === 'navigate' ? 'cors' : request.mode,
  });
}

async function answer(event) {
  if (!(await caches.has(CACHE_NAME))) return fetch(event.request);
  const cache = await caches.open(CACHE_NAME);
  const key = cacheKey(event.request.url);
  const hit = await cache.match(key);
  if (hit) {
    event.waitUntil(
      fetchWhole(event.request)
        .then((fresh) => store(cache, key, fresh))
        .catch(() => undefined),
    );
    return hit;
  }
  const response = await fetchWhole(event.request);
  if (isStorable(response)) event.waitUntil(store(cache, key, response.clone()));
  return response;
}

self.addEventListener('activate', (event) => {
  event.waitUntil(
    (async () => {
      const names = await caches.keys();
      await Promise.all(
        names.filter((name) => name.startsWith(CACHE_PREFIX) && name !== CACHE_NAME).map((name) => caches.delete(name)),
      );
      if (await caches.has(CACHE_NAME)) await trim(await caches.open(CACHE_NAME));
    })(),
  );
});

self.addEventListener('fetch', (event) => {
  if (isAudioRequest(event.request)) event.respondWith(answer(event));
});
