import { describe, expect, it } from 'vitest';
import { readConfirmationLink } from './confirmation';

describe('reading a confirmation link', () => {
  it.each([
    ['', '#access_token=a&refresh_token=r&type=signup', { kind: 'tokens', accessToken: 'a', refreshToken: 'r' }],
    ['', '#access_token=a&refresh_token=r', { kind: 'tokens', accessToken: 'a', refreshToken: 'r' }],
    // A recovery session is not a confirmation of the address.
    ['', '#access_token=a&refresh_token=r&type=recovery', { kind: 'none' }],
    ['', '#access_token=a', { kind: 'none' }],
    [
      '',
      '#error=access_denied&error_description=Email+link+is+invalid+or+has+expired',
      { kind: 'failed', text: 'Email link is invalid or has expired' },
    ],
    ['?token_hash=h&type=signup', '', { kind: 'token-hash', tokenHash: 'h', type: 'signup' }],
    ['?token_hash=h&type=recovery', '', { kind: 'none' }],
    ['?code=c', '', { kind: 'code', code: 'c' }],
    // Nothing in the address: whatever session the browser holds proves nothing.
    ['', '', { kind: 'none' }],
  ])('%s %s', (search, hash, link) => expect(readConfirmationLink(search, hash)).toEqual(link));
});
