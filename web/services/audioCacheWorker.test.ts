/**
 * The audio cache worker as the browser runs it: its file evaluated with a fake worker scope,
 * Cache Storage and network, driven by fetch and activate events.
 */
import { readFileSync } from 'node:fs';
import { runInNewContext } from 'node:vm';
import { describe, expect, it } from 'vitest';

const source = readFileSync(new URL('../public/audio-cache-sw.js', import.meta.url), 'utf8');
const MIB = 1024 * 1024;

class FakeCache {
  readonly entries = new Map<string, Response>();
  async match(key: string | Request) {
    return this.entries.get(typeof key === 'string' ? key : key.url)?.clone();
  }
  async put(key: string, response: Response) {
    this.entries.delete(key);
    this.entries.set(key, response);
  }
  async delete(key: string | Request) {
    return this.entries.delete(typeof key === 'string' ? key : key.url);
  }
  async keys() {
    return [...this.entries.keys()].map((url) => new Request(url));
  }
}

type Answer = Response | { status: number; type: 'opaque'; headers: Headers; clone(): unknown };

function worker(options: { on: boolean; network: (url: string) => Answer }) {
  const stores = new Map<string, FakeCache>(options.on ? [['qv-audio-v1', new FakeCache()]] : []);
  const handlers: Record<string, (event: unknown) => void> = {};
  const fetched: string[] = [];
  const caches = {
    has: async (name: string) => stores.has(name),
    open: async (name: string) => stores.get(name) ?? stores.set(name, new FakeCache()).get(name),
    keys: async () => [...stores.keys()],
    delete: async (name: string) => stores.delete(name),
  };
  const self = { addEventListener: (type: string, handler: (event: unknown) => void) => (handlers[type] = handler) };
  const fetch = async (input: string | Request) => {
    const url = typeof input === 'string' ? input : input.url;
    fetched.push(url);
    return options.network(url);
  };
  runInNewContext(source, { self, caches, fetch, URL, Number, Promise, console });

  async function request(url: string, method = 'GET') {
    const waits: Promise<unknown>[] = [];
    let answered: Promise<Response> | undefined;
    handlers.fetch?.({
      request: new Request(url, { method }),
      respondWith: (answer: Promise<Response>) => (answered = answer),
      waitUntil: (work: Promise<unknown>) => waits.push(work),
    });
    const response = await answered;
    await Promise.all(waits);
    return response;
  }
  async function activate() {
    const waits: Promise<unknown>[] = [];
    handlers.activate?.({ waitUntil: (work: Promise<unknown>) => waits.push(work) });
    await Promise.all(waits);
  }
  const stored = () => [...(stores.get('qv-audio-v1')?.entries.keys() ?? [])];
  return { request, activate, stored, fetched, stores };
}

const audio = (size = 1024, status = 200) =>
  new Response(status === 200 ? 'RIFF' : 'nope', { status, headers: { 'content-length': String(size) } });
const opaque: Answer = { status: 0, type: 'opaque', headers: new Headers(), clone: () => opaque };

describe('the audio cache worker', () => {
  it('answers a second play from the cache, keyed without the signature, and refreshes it behind', async () => {
    const w = worker({ on: true, network: () => audio() });
    const first = 'http://b/storage/v1/object/sign/sounds/u/a.mp3?token=1';
    expect((await w.request(first))?.status).toBe(200);
    expect(w.stored()).toEqual(['http://b/storage/v1/object/sign/sounds/u/a.mp3']);
    expect(await (await w.request('http://b/storage/v1/object/sign/sounds/u/a.mp3?token=2'))?.text()).toBe('RIFF');
    expect(w.fetched).toHaveLength(2);
  });

  it.each([
    ['a 404', () => audio(10, 404)],
    ['a 500', () => audio(10, 500)],
    ['an opaque answer', () => opaque],
  ])('never stores %s', async (_, network) => {
    const w = worker({ on: true, network });
    await w.request('http://cdn/x.wav');
    expect(w.stored()).toEqual([]);
  });

  it('keeps within 300 MiB while running, evicting the oldest first', async () => {
    const w = worker({ on: true, network: () => audio(120 * MIB) });
    for (const name of ['a', 'b', 'c']) await w.request(`http://cdn/${name}.flac`);
    expect(w.stored()).toEqual(['http://cdn/b.flac', 'http://cdn/c.flac']);
  });

  it('lets everything pass untouched while the cache is off, and other requests always', async () => {
    const off = worker({ on: false, network: () => audio() });
    expect((await off.request('http://cdn/a.mp3'))?.status).toBe(200);
    expect(off.stored()).toEqual([]);
    const on = worker({ on: true, network: () => audio() });
    expect(await on.request('http://app/index.js')).toBeUndefined();
    expect(await on.request('http://cdn/a.mp3', 'POST')).toBeUndefined();
    expect(on.fetched).toEqual([]);
  });

  it('on activation drops older audio caches and trims the current one', async () => {
    const w = worker({ on: true, network: () => audio(200 * MIB) });
    await w.stores.get('qv-audio-v1')?.put('http://cdn/old.mp3', audio(200 * MIB));
    await w.stores.get('qv-audio-v1')?.put('http://cdn/new.mp3', audio(200 * MIB));
    w.stores.set('qv-audio-v0', new FakeCache());
    w.stores.set('other-cache', new FakeCache());
    await w.activate();
    expect([...w.stores.keys()].sort()).toEqual(['other-cache', 'qv-audio-v1']);
    expect(w.stored()).toEqual(['http://cdn/new.mp3']);
  });
});
