import { describe, expect, it } from 'vitest';
import { fingerprint, fnv1a, normalizeMessage, topFrame } from './fingerprint';

const stackIn = (file: string, line: number) =>
  `TypeError: x\n    at loadTrack (http://127.0.0.1:4173/assets/${file}:${line}:17)\n    at run (http://127.0.0.1:4173/assets/index-9aB3xYz1.js:1:99)`;

describe('fingerprint', () => {
  it('is FNV-1a over UTF-16 code units', () => {
    expect(fnv1a('')).toBe('811c9dc5');
    expect(fnv1a('a')).toBe('e40c292c');
    expect(fnv1a('foobar')).toBe('bf9cf968');
  });

  it('is the same across ids, numbers, addresses and builds, and differs by place in the code', () => {
    const one = fingerprint(
      'window',
      undefined,
      'Track 12 of project 0b5e6a1c-2f4d-4c8e-9a7b-1d2e3f4a5b6c failed at https://cdn.example.com/a/b.wav?x=1',
      stackIn('StudioPage-Dk3kq81L.js', 10),
    );
    const sameFault = fingerprint(
      'window',
      undefined,
      'Track 7 of project 9a9a9a9a-1111-4222-8333-444455556666 failed at https://cdn.example.com/c.wav',
      stackIn('StudioPage-77ZZpq0a.js', 2044),
    );
    const otherFile = fingerprint(
      'window',
      undefined,
      'Track 12 of project 0b5e6a1c-2f4d-4c8e-9a7b-1d2e3f4a5b6c failed at https://cdn.example.com/a/b.wav?x=1',
      stackIn('MixerPanel-Dk3kq81L.js', 10),
    );
    expect(one).toMatch(/^[0-9a-f]{8}$/);
    expect(sameFault).toBe(one);
    expect(otherFile).not.toBe(one);
    expect(fingerprint('promise', undefined, 'x', undefined)).not.toBe(
      fingerprint('window', undefined, 'x', undefined),
    );
    expect(fingerprint('app', 'save', 'x')).not.toBe(fingerprint('app', 'load', 'x'));
  });

  it('normalises messages', () => {
    expect(normalizeMessage('  Hash DEADBEEFDEADBEEF0 and "some name" or \'other\'\n at 3.5s ')).toBe(
      'hash <hash> and "…" or \'…\' at <n>s',
    );
  });

  it('takes the first frame of our own code, not of installed packages', () => {
    const stack = [
      'Error: x',
      '    at f (http://localhost:8080/node_modules/.vite/deps/react-dom.js?v=1:10:5)',
      '    at g (http://localhost:8080/studio/transport.ts:55:3)',
    ].join('\n');
    expect(topFrame(stack)).toBe('at g (http://localhost:8080/studio/transport.ts)');
    expect(topFrame('Error: x\n    at native')).toBe('at native');
    expect(topFrame(undefined)).toBe('');
  });
});
