import { describe, expect, it } from 'vitest';
import { approvalPrompt, checkWamOrigin, PLAIN_HTTP_REFUSAL, NOT_A_URL_REFUSAL } from './wamOrigins.ts';

const approvedOnly = (origins: string[]) => (origin: string) => origins.includes(origin);

describe('the origins Web Audio Modules load from', () => {
  it.each([
    [
      'https://www.webaudiomodules.com/plugins/synth/index.js',
      [],
      { ok: true, origin: 'https://www.webaudiomodules.com' },
    ],
    ['https://mainline.i3s.unice.fr/wam2/index.js', [], { ok: true, origin: 'https://mainline.i3s.unice.fr' }],
    [
      'https://plugins.example.com/delay.js',
      ['https://plugins.example.com'],
      { ok: true, origin: 'https://plugins.example.com' },
    ],
    [
      'https://plugins.example.com/delay.js',
      [],
      {
        ok: false,
        error: 'Plugins from https://plugins.example.com have not been allowed yet. Approve the developer first.',
      },
    ],
    [
      'https://plugins.example.com:8443/delay.js',
      ['https://plugins.example.com'],
      {
        ok: false,
        error: 'Plugins from https://plugins.example.com:8443 have not been allowed yet. Approve the developer first.',
      },
    ],
    ['http://127.0.0.1:9000/wam.js', ['http://127.0.0.1:9000'], { ok: true, origin: 'http://127.0.0.1:9000' }],
    ['http://localhost/wam.js', ['http://localhost'], { ok: true, origin: 'http://localhost' }],
    ['http://[::1]:8080/wam.js', ['http://[::1]:8080'], { ok: true, origin: 'http://[::1]:8080' }],
    [
      'http://127.0.0.1:9000/wam.js',
      [],
      {
        ok: false,
        error: 'Plugins from http://127.0.0.1:9000 have not been allowed yet. Approve the developer first.',
      },
    ],
    ['http://plugins.example.com/delay.js', ['http://plugins.example.com'], { ok: false, error: PLAIN_HTTP_REFUSAL }],
    ['http://www.webaudiomodules.com/plugins/synth/index.js', [], { ok: false, error: PLAIN_HTTP_REFUSAL }],
    ['ftp://plugins.example.com/delay.js', [], { ok: false, error: PLAIN_HTTP_REFUSAL }],
    ['data:text/javascript,export default {}', [], { ok: false, error: PLAIN_HTTP_REFUSAL }],
    ['file:///home/me/delay.js', [], { ok: false, error: PLAIN_HTTP_REFUSAL }],
    ['plugins.example.com/delay.js', [], { ok: false, error: NOT_A_URL_REFUSAL }],
    ['', [], { ok: false, error: NOT_A_URL_REFUSAL }],
  ])('%s (approved: %j) → %j', async (address, approved, outcome) => {
    expect(await checkWamOrigin(address, approvedOnly(approved))).toEqual(outcome);
  });

  it('states the refusals and the approval prompt word for word', () => {
    expect(PLAIN_HTTP_REFUSAL).toBe(
      'Plugins must be served over HTTPS. A plugin loaded over plain HTTP can be replaced in transit, and it would run with full access to your account.',
    );
    expect(approvalPrompt('https://plugins.example.com')).toBe(
      'Plugins from https://plugins.example.com will run as part of Quorvale, with the same access to your account and projects that Quorvale itself has. Only add plugins from developers you trust. You can remove this permission later in Settings.',
    );
  });

  it('asks the approval only for origins that may load and are not built in', async () => {
    const asked: string[] = [];
    const approval = (origin: string) => {
      asked.push(origin);
      return Promise.resolve(false);
    };
    await checkWamOrigin('https://www.webaudiomodules.com/x.js', approval);
    await checkWamOrigin('http://plugins.example.com/x.js', approval);
    await checkWamOrigin('https://plugins.example.com/x.js', approval);
    expect(asked).toEqual(['https://plugins.example.com']);
  });
});
