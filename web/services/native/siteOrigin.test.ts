import { afterEach, describe, expect, it } from 'vitest';
import { webOrigin } from './desktopSignIn';
import { siteOrigin } from './siteOrigin';

const shellGlobal = globalThis as { __QUORVALE_SHELL__?: unknown };

describe('siteOrigin', () => {
  afterEach(() => delete shellGlobal.__QUORVALE_SHELL__);

  it("is the page's own origin in a browser", () => {
    expect(siteOrigin('http://127.0.0.1:8080')).toBe('http://127.0.0.1:8080');
  });

  it("is the web edition's origin inside the desktop window", () => {
    shellGlobal.__QUORVALE_SHELL__ = { invoke: () => Promise.resolve(null) };
    expect(siteOrigin('app://localhost')).toBe(webOrigin);
    expect(webOrigin).toMatch(/^https?:\/\//);
  });
});
