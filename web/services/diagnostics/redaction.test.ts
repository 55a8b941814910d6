import { describe, expect, it } from 'vitest';
import { normalizePath, redactText, sanitize } from './redaction';

const JWT = 'eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.SflKxwRJSMeKKF2QT4fwpMeJf36POk6yJV_adQssw5c';

describe('redactText', () => {
  const cases: [what: string, input: string, expected: string][] = [
    ['an e-mail address', 'No account for ann.lee+x@mail.example.com here', 'No account for <email> here'],
    ['a JSON web token', `token ${JWT} expired`, 'token <jwt> expired'],
    ['a bearer header', 'Authorization: Bearer abcdefghijklmnop', 'Authorization: Bearer <redacted>'],
    ['an api key word', 'apikey="sk_live_1234567890abcd"', 'apikey <redacted>"'],
    ['signed address parameters', '/o/a.wav?token=abc&sig=def&x=1', '/o/a.wav?token=<redacted>&sig=<redacted>&x=1'],
    [
      'a 43-character refresh token',
      'refresh failed for 3vQzR7pLx2mKt9WbNc4HsYd8Jf1GaE6uTo5ViXk0ZqA.',
      'refresh failed for <redacted>.',
    ],
    ['a short named refresh token', 'refresh_token: "v1abcd1234"', 'refresh_token: "<redacted>"'],
    ['a refresh token as a query value', 'grant?refresh_token=Ab12cd', 'grant?refresh_token=<redacted>'],
    ['a password in prose', 'password=hunter22 rejected', 'password=<redacted> rejected'],
    ['a data address', 'img data:image/png;base64,iVBORw0KGgo= broken', 'img <data-uri> broken'],
    ['a home folder', 'ENOENT /home/ann/Music/song.wav, sorry', 'ENOENT <path>, sorry'],
    ['a Windows profile', 'at C:\\Users\\Ann\\x.dll)', 'at <path>)'],
    ['a blob address', 'load blob:http://127.0.0.1/0f1e fails', 'load <blob> fails'],
    ['a long opaque run', `key ${'a1'.repeat(40)} end`, 'key <redacted> end'],
  ];
  it.each(cases)('replaces %s', (_what, input, expected) => expect(redactText(input)).toBe(expected));

  const kept: [what: string, text: string][] = [
    ['a UUID', 'project 0b5e6a1c-2f4d-4c8e-9a7b-1d2e3f4a5b6c not found'],
    ['identifiers and words', 'Cannot read properties of undefined (reading scheduleTrackPlayback)'],
    ['a lower-case hash', 'chunk 9f86d081884c7d659a2feaa0c55ad015 missing'],
    ['numbers', 'Buffer of 44100 frames at 48000 Hz'],
  ];
  it.each(kept)('keeps %s', (_what, text) => expect(redactText(text)).toBe(text));

  it('cuts to the limit and marks the cut', () => {
    expect(redactText('x'.repeat(30), 10)).toBe(`${'x'.repeat(10)}…`);
    expect(redactText(`${'word '.repeat(1000)}a@b.co`, 100)).toHaveLength(101);
  });
});

describe('sanitize', () => {
  it('keeps plain values, drops sensitive keys and bounds depth, width and length', () => {
    const value = {
      n: 1,
      inf: Infinity,
      flag: false,
      none: null,
      email: 'a@b.co',
      refresh_token: 'abc',
      note: 'mail a@b.co',
      list: Array.from({ length: 30 }, (_, i) => i),
      deep: { a: { b: { c: 1 } } },
      fn: () => 1,
      big: 10n,
      ...Object.fromEntries(Array.from({ length: 40 }, (_, i) => [`k${i}`, i])),
    };
    const clean = sanitize(value) as Record<string, unknown>;
    expect(clean).toMatchObject({
      n: 1,
      inf: 'Infinity',
      flag: false,
      none: null,
      note: 'mail <email>',
      deep: { a: { b: '<nested>' } },
      fn: 'function',
      big: 'bigint',
    });
    expect(clean).not.toHaveProperty('email');
    expect(clean).not.toHaveProperty('refresh_token');
    expect(clean.list).toHaveLength(20);
    expect(Object.keys(clean)).toHaveLength(30);
  });

  it('keeps "__proto__" as a plain field and an unlistable object as "<unreadable>"', () => {
    const parsed = JSON.parse('{"__proto__": {"polluted": true}}') as unknown;
    const clean = sanitize(parsed) as Record<string, unknown>;
    expect(Object.getPrototypeOf(clean)).toBe(Object.prototype);
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
    const unlistable = new Proxy(
      {},
      {
        ownKeys() {
          throw new Error('no');
        },
      },
    );
    expect(sanitize({ unlistable })).toEqual({ unlistable: '<unreadable>' });
  });
});

describe('normalizePath', () => {
  it.each([
    ['/studio', '/studio'],
    ['/s/0B5E6A1C-2F4D-4C8E-9A7B-1D2E3F4A5B6C', '/s/:id'],
    ['/projects/42/take/7b', '/projects/:n/take/7b'],
    [`/${'a'.repeat(300)}`, `/${'a'.repeat(199)}`],
  ])('%s → %s', (path, expected) => expect(normalizePath(path)).toBe(expected));
});
