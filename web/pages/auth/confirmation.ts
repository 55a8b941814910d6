import type { EmailOtpType } from '../../services/backend/accounts';
import { adoptTokens, exchangeCode, verifyToken, type Outcome } from '../../services/backend/accounts';

/** What a confirmation link carries, read from its address before anything is called. */
export type ConfirmationLink =
  | { kind: 'failed'; text: string }
  | { kind: 'tokens'; accessToken: string; refreshToken: string }
  | { kind: 'token-hash'; tokenHash: string; type: EmailOtpType }
  | { kind: 'code'; code: string }
  | { kind: 'none' };

const CONFIRMATION_TYPES = new Set<string>(['signup', 'email', 'invite', 'email_change']);

export function readConfirmationLink(search: string, hash: string): ConfirmationLink {
  const fragment = new URLSearchParams(hash.replace(/^#/, ''));
  const query = new URLSearchParams(search);
  const error = fragment.get('error_description') || fragment.get('error') || query.get('error_description');
  if (error) return { kind: 'failed', text: error };
  const accessToken = fragment.get('access_token');
  const refreshToken = fragment.get('refresh_token');
  if (accessToken && refreshToken && CONFIRMATION_TYPES.has(fragment.get('type') ?? 'signup')) {
    return { kind: 'tokens', accessToken, refreshToken };
  }
  const tokenHash = query.get('token_hash');
  const type = query.get('type') ?? 'email';
  if (tokenHash && CONFIRMATION_TYPES.has(type)) return { kind: 'token-hash', tokenHash, type: type as EmailOtpType };
  const code = query.get('code');
  if (code) return { kind: 'code', code };
  return { kind: 'none' };
}

/**
 * Confirms from the link itself. A session that happens to exist (another account, an earlier
 * sign-in) proves nothing about this link, so it never counts as a confirmation.
 */
export async function confirmFromLink(link: ConfirmationLink): Promise<Outcome> {
  switch (link.kind) {
    case 'failed':
      return { error: link.text };
    case 'tokens':
      return adoptTokens(link.accessToken, link.refreshToken);
    case 'token-hash':
      return verifyToken(link.tokenHash, link.type);
    case 'code':
      return exchangeCode(link.code);
    case 'none':
      return { error: 'The address carries no confirmation.' };
  }
}
