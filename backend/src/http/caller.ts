import type { MiddlewareHandler } from 'hono';
import type { AppContext, Caller, Env } from '../context.js';
import { ApiError } from './errors.js';

function bearerToken(header: string | undefined): string | undefined {
  const match = /^Bearer\s+(\S+)$/i.exec(header ?? '');
  return match?.[1];
}

/**
 * Verifies who is calling: the bearer token when there is one, else the `apikey`. A signed-out
 * session's tokens are refused even before they expire.
 */
export async function resolveCaller(
  ctx: AppContext,
  headers: { apikey?: string; authorization?: string },
): Promise<Caller> {
  const token = bearerToken(headers.authorization) ?? headers.apikey;
  if (!token) {
    throw new ApiError(
      401,
      'PGRST302',
      'No API key found in request',
      null,
      'No `apikey` request header or url param was found.',
    );
  }
  if (headers.apikey && headers.apikey !== token) await ctx.tokens.verify(headers.apikey);
  const claims = await ctx.tokens.verify(token);
  if (claims.role === 'authenticated' && !(await ctx.sessions.isAlive(String(claims.session_id)))) {
    throw new ApiError(401, 'PGRST301', 'Session has ended; sign in again');
  }
  return { claims, token };
}

export function requireCaller(ctx: AppContext): MiddlewareHandler<Env> {
  return async (c, next) => {
    const caller = await resolveCaller(ctx, {
      apikey: c.req.header('apikey') ?? c.req.query('apikey'),
      authorization: c.req.header('authorization'),
    });
    c.set('caller', caller);
    await next();
  };
}

export function signedIn(caller: Caller): boolean {
  return caller.claims.role === 'authenticated';
}
