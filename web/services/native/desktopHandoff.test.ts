import { describe, expect, it } from 'vitest';
import { readHandoff } from './desktopHandoff';

describe('readHandoff', () => {
  it.each([
    ['no port', '?state=s', '#access_token=t'],
    ['a port that is not a number', '?port=80a', '#access_token=t'],
    ['port 0', '?port=0', '#access_token=t'],
    ['a port above 65535', '?port=70000', '#access_token=t'],
    ['a negative port', '?port=-1', '#access_token=t'],
  ])('with %s is not for a browser', (_, search, hash) => {
    expect(readHandoff(search, hash)).toEqual({ kind: 'not-for-browser' });
  });

  it('without a token or an error has no session', () => {
    expect(readHandoff('?port=4242&state=s', '#refresh_token=r')).toEqual({ kind: 'no-session' });
  });

  it('forwards the fragment with the state from the query to the loopback endpoint', () => {
    expect(readHandoff('?port=4242&state=s1', '#access_token=a.b.c&refresh_token=r&expires_in=3600')).toEqual({
      kind: 'forward',
      endpoint: 'http://127.0.0.1:4242/callback',
      params: [
        ['access_token', 'a.b.c'],
        ['refresh_token', 'r'],
        ['expires_in', '3600'],
        ['state', 's1'],
      ],
    });
  });

  it('prefers the fragment’s own values and takes errors from the query', () => {
    const handoff = readHandoff('port=9&state=query-state&error=access_denied&error_description=No', 'state=frag');
    expect(handoff).toEqual({
      kind: 'forward',
      endpoint: 'http://127.0.0.1:9/callback',
      params: [
        ['state', 'frag'],
        ['error', 'access_denied'],
        ['error_description', 'No'],
      ],
    });
  });
});
