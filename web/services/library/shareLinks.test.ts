import { afterEach, expect, it, vi } from 'vitest';
import { webOrigin } from '../native/desktopSignIn';
import { shareLink } from './shareLinks';

const shellGlobal = globalThis as { __QUORVALE_SHELL__?: unknown };
afterEach(() => {
  delete shellGlobal.__QUORVALE_SHELL__;
  vi.unstubAllGlobals();
});

const ORIGIN = 'https://web.example';

it.each([
  ['sound', 'abc', `${ORIGIN}/discover?sound=abc&utm_source=share-link&utm_medium=sound`],
  ['project', 'p1', `${ORIGIN}/studio?project=p1&shared=true&utm_source=share-link&utm_medium=project`],
  ['project', 'p1@v3', `${ORIGIN}/studio?project=p1&version=3&shared=true&utm_source=share-link&utm_medium=project`],
  ['generation', 'g1', `${ORIGIN}/s/g1?utm_source=share-link&utm_medium=generation`],
] as const)('a %s link for %s', (kind, id, link) => expect(shareLink(kind, id, ORIGIN)).toBe(link));

it("links made in the desktop window use the web edition's origin, not app://localhost", () => {
  shellGlobal.__QUORVALE_SHELL__ = { invoke: () => Promise.resolve(null) };
  vi.stubGlobal('location', { origin: 'app://localhost' });
  expect(shareLink('generation', 'g1')).toMatch(new RegExp(`^${webOrigin}/s/g1\\?`));
});
