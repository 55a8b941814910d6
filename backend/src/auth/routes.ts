import { Hono, type Context } from 'hono';
import type { AppContext, Caller, Env } from '../context.js';
import { firstRow, type Queryable } from '../db/database.js';
import { ApiError } from '../http/errors.js';
import { readJsonObject } from '../http/body.js';
import { resolveCaller } from '../http/caller.js';
import { hashPassword, verifyPassword } from './passwords.js';
import { RateLimiter } from './rate-limit.js';
import { newOpaqueToken, sha256 } from './sessions.js';
import {
  EMAIL_PATTERN,
  MIN_PASSWORD_LENGTH,
  findUserByEmail,
  findUserById,
  findUsersById,
  userJson,
  type UserRow,
} from './users.js';

/** An error in the shape the auth client reads: `error_code` and `msg`. */
export class AuthError extends ApiError {
  constructor(
    status: number,
    readonly errorCode: string,
    message: string,
  ) {
    super(status, errorCode, message);
  }

  override body(): Record<string, unknown> {
    return { code: this.status, error_code: this.errorCode, msg: this.message, message: this.message };
  }
}

const invalidCredentials = () => new AuthError(400, 'invalid_credentials', 'Invalid login credentials');
const linkInvalid = () => new AuthError(403, 'otp_expired', 'Email link is invalid or has expired');

const ONE_TIME_TOKEN_HOURS = { signup: 24, recovery: 1 } as const;

function text(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

function checkPassword(password: string): void {
  if (password.length < MIN_PASSWORD_LENGTH) {
    throw new AuthError(422, 'weak_password', `Password should be at least ${MIN_PASSWORD_LENGTH} characters`);
  }
}

function checkEmail(email: string): void {
  if (!EMAIL_PATTERN.test(email))
    throw new AuthError(400, 'validation_failed', 'Unable to validate email address: invalid format');
}

/** Accounts and sessions, answering what the auth client sends. */
export function authRoutes(ctx: AppContext): Hono<Env> {
  const app = new Hono<Env>();
  const signInLimit = new RateLimiter(ctx.db, 'sign-in', ctx.options.signInAttempts, ctx.options.signInWindowMs);
  const mailLimit = new RateLimiter(ctx.db, 'mail', ctx.options.signInAttempts, ctx.options.signInWindowMs);

  /** Where links may send a browser with tokens: this service, the shell, and pages on this machine. */
  const safeRedirect = (target: string | undefined): string | undefined => {
    if (!target) return undefined;
    try {
      const url = new URL(target);
      const loopback = ['127.0.0.1', 'localhost', '[::1]'].includes(url.hostname) && /^https?:$/.test(url.protocol);
      const listed = ctx.options.allowedOrigins.includes(url.origin) || url.origin === new URL(ctx.publicUrl()).origin;
      return loopback || listed || target.startsWith('app://localhost/') ? url.toString() : undefined;
    } catch {
      return undefined;
    }
  };

  const session = async (user: UserRow, created?: { sessionId: string; refreshToken: string }) => {
    const { sessionId, refreshToken } = created ?? (await ctx.sessions.create(user.id));
    const { token, expiresAt } = await ctx.tokens.signAccessToken(
      {
        userId: user.id,
        email: user.email,
        sessionId,
        appMetadata: user.raw_app_meta_data,
        userMetadata: user.raw_user_meta_data,
      },
      ctx.options.accessTokenSeconds,
    );
    return {
      access_token: token,
      token_type: 'bearer',
      expires_in: ctx.options.accessTokenSeconds,
      expires_at: expiresAt,
      refresh_token: refreshToken,
      user: userJson(user),
    };
  };

  const issueOneTimeToken = async (tx: Queryable, userId: string, kind: 'signup' | 'recovery') => {
    const token = newOpaqueToken();
    await tx.query(
      `insert into auth.one_time_tokens (token_hash, user_id, kind, expires_at)
       values ($1, $2, $3, now() + make_interval(hours => $4))`,
      [sha256(token), userId, kind, ONE_TIME_TOKEN_HOURS[kind]],
    );
    return token;
  };

  /** Consumes a one-time token; the account it was for, once confirmed when it was a sign-up. */
  const consumeOneTimeToken = async (token: string, type: string): Promise<UserRow> => {
    const kind =
      type === 'recovery' || type === 'magiclink'
        ? 'recovery'
        : type === 'signup' || type === 'email'
          ? 'signup'
          : undefined;
    if (!kind || !token) throw linkInvalid();
    const user = await ctx.db.asService(async (tx) => {
      const found = await tx.query<{ user_id: string }>(
        `delete from auth.one_time_tokens where token_hash = $1 and kind = $2 returning user_id, expires_at > now() as valid`,
        [sha256(token), kind],
      );
      const row = found.rows[0] as { user_id: string; valid: boolean } | undefined;
      if (!row?.valid) return undefined;
      await tx.query(
        `update auth.users set email_confirmed_at = coalesce(email_confirmed_at, now()), last_sign_in_at = now() where id = $1`,
        [row.user_id],
      );
      return findUserById(tx, row.user_id);
    });
    if (!user) throw linkInvalid();
    return user;
  };

  const withCaller = async (c: Context<Env>): Promise<Caller> =>
    resolveCaller(ctx, { apikey: c.req.header('apikey'), authorization: c.req.header('authorization') });

  const signedInUser = async (c: Context<Env>): Promise<{ caller: Caller; user: UserRow }> => {
    const caller = await withCaller(c);
    if (caller.claims.role !== 'authenticated' || !caller.claims.sub) {
      throw new AuthError(401, 'no_authorization', 'This endpoint requires a Bearer token');
    }
    const user = await ctx.db.asService((tx) => findUserById(tx, caller.claims.sub as string));
    if (!user) throw new AuthError(403, 'user_not_found', 'User from sub claim in JWT does not exist');
    return { caller, user };
  };

  app.get('/health', (c) => c.json({ name: 'quorvale-auth', description: 'Local accounts' }));

  app.get('/settings', (c) =>
    c.json({ external: { email: true }, disable_signup: false, mailer_autoconfirm: !ctx.options.confirmEmails }),
  );

  app.post('/signup', async (c) => {
    await withCaller(c);
    const body = await readJsonObject(c);
    const email = text(body.email).trim().toLowerCase();
    const password = text(body.password);
    checkEmail(email);
    checkPassword(password);
    const metadata = typeof body.data === 'object' && body.data !== null && !Array.isArray(body.data) ? body.data : {};
    const redirect = safeRedirect(c.req.query('redirect_to'));
    const encrypted = await hashPassword(password);
    const created = await ctx.db.asService(async (tx) => {
      if (await findUserByEmail(tx, email)) throw new AuthError(422, 'user_already_exists', 'User already registered');
      const inserted = await tx.query<UserRow>(
        `insert into auth.users (email, encrypted_password, raw_user_meta_data, email_confirmed_at, last_sign_in_at)
         values ($1, $2, $3, case when $4::boolean then now() end, case when $4::boolean then now() end) returning *`,
        [email, encrypted, JSON.stringify(metadata), !ctx.options.confirmEmails],
      );
      const user = firstRow(inserted.rows);
      const token = ctx.options.confirmEmails ? await issueOneTimeToken(tx, user.id, 'signup') : undefined;
      return { user, token };
    });
    if (created.token) {
      const link = new URL(`${ctx.publicUrl()}/auth/v1/verify`);
      link.searchParams.set('token', created.token);
      link.searchParams.set('type', 'signup');
      if (redirect) link.searchParams.set('redirect_to', redirect);
      await ctx.mailbox.send(
        email,
        'Confirm your Quorvale account',
        `Confirm your e-mail address to finish creating your Quorvale account:\n\n${link}\n\nThe link works once, for 24 hours.`,
        [link.toString()],
      );
      return c.json(userJson(created.user));
    }
    return c.json(await session(created.user));
  });

  app.post('/token', async (c) => {
    await withCaller(c);
    const grant = c.req.query('grant_type');
    const body = await readJsonObject(c);
    if (grant === 'password') {
      const email = text(body.email).trim().toLowerCase();
      const password = text(body.password);
      if (!(await signInLimit.allow(email))) {
        throw new AuthError(429, 'over_request_rate_limit', 'Too many sign-in attempts; try again in a minute');
      }
      const user = await ctx.db.asService((tx) => findUserByEmail(tx, email));
      if (!(await verifyPassword(password, user?.encrypted_password ?? null)) || !user) throw invalidCredentials();
      if (!user.email_confirmed_at) throw new AuthError(400, 'email_not_confirmed', 'Email not confirmed');
      const signedIn = await ctx.db.asService(async (tx) => {
        await tx.query('update auth.users set last_sign_in_at = now() where id = $1', [user.id]);
        return firstRow(await findUsersById(tx, user.id));
      });
      return c.json(await session(signedIn));
    }
    if (grant === 'refresh_token') {
      const outcome = await ctx.sessions.refresh(text(body.refresh_token));
      if (outcome.kind === 'unknown') {
        throw new AuthError(400, 'refresh_token_not_found', 'Invalid Refresh Token: Refresh Token Not Found');
      }
      if (outcome.kind === 'reused') {
        throw new AuthError(400, 'refresh_token_already_used', 'Invalid Refresh Token: Already Used');
      }
      const user = await ctx.db.asService((tx) => findUserById(tx, outcome.userId));
      if (!user) throw new AuthError(400, 'refresh_token_not_found', 'Invalid Refresh Token: Refresh Token Not Found');
      return c.json(await session(user, { sessionId: outcome.sessionId, refreshToken: outcome.refreshToken }));
    }
    throw new AuthError(400, 'unsupported_grant_type', 'Unsupported grant type');
  });

  app.get('/user', async (c) => c.json(userJson((await signedInUser(c)).user)));

  app.put('/user', async (c) => {
    const { user } = await signedInUser(c);
    const body = await readJsonObject(c);
    const password = body.password === undefined ? undefined : text(body.password);
    if (password !== undefined) checkPassword(password);
    const email = body.email === undefined ? undefined : text(body.email).trim().toLowerCase();
    if (email !== undefined && email !== user.email) {
      checkEmail(email);
      if (ctx.options.confirmEmails) {
        // A new address would count as confirmed (and receive invitations) without proof.
        throw new AuthError(
          422,
          'email_change_unavailable',
          'Changing the e-mail address needs confirmation, which this local service does not offer',
        );
      }
    }
    const metadata =
      typeof body.data === 'object' && body.data !== null && !Array.isArray(body.data) ? body.data : undefined;
    const encrypted = password !== undefined ? await hashPassword(password) : undefined;
    const updated = await ctx.db.asService(async (tx) => {
      if (email !== undefined && email !== user.email && (await findUserByEmail(tx, email))) {
        throw new AuthError(422, 'email_exists', 'A user with this email address has already been registered');
      }
      await tx.query(
        `update auth.users set
           encrypted_password = coalesce($2, encrypted_password),
           email = coalesce($3, email),
           raw_user_meta_data = raw_user_meta_data || coalesce($4::jsonb, '{}'::jsonb),
           updated_at = now()
         where id = $1`,
        [user.id, encrypted ?? null, email ?? null, metadata ? JSON.stringify(metadata) : null],
      );
      return firstRow(await findUsersById(tx, user.id));
    });
    return c.json(userJson(updated));
  });

  app.post('/logout', async (c) => {
    const { caller, user } = await signedInUser(c);
    const scope = c.req.query('scope');
    await ctx.sessions.end(
      user.id,
      String(caller.claims.session_id),
      scope === 'local' || scope === 'others' ? scope : 'global',
    );
    return c.body(null, 204);
  });

  app.post('/recover', async (c) => {
    await withCaller(c);
    const body = await readJsonObject(c);
    const email = text(body.email).trim().toLowerCase();
    checkEmail(email);
    if (!(await mailLimit.allow(email)))
      throw new AuthError(429, 'over_email_send_rate_limit', 'Too many e-mails requested; try again in a minute');
    const redirect = safeRedirect(c.req.query('redirect_to'));
    const token = await ctx.db.asService(async (tx) => {
      const user = await findUserByEmail(tx, email);
      return user ? issueOneTimeToken(tx, user.id, 'recovery') : undefined;
    });
    // Unknown addresses get the same answer, so the endpoint does not reveal who has an account.
    if (token) {
      const link = redirect ? new URL(redirect) : new URL(`${ctx.publicUrl()}/auth/v1/verify`);
      link.searchParams.set(redirect ? 'token_hash' : 'token', token);
      link.searchParams.set('type', 'recovery');
      await ctx.mailbox.send(
        email,
        'Reset your Quorvale password',
        `Someone asked to reset the password of your Quorvale account. To choose a new password, open:\n\n${link}\n\nThe link works once, for one hour. If you did not ask for this, ignore this message.`,
        [link.toString()],
      );
    }
    return c.json({});
  });

  app.post('/verify', async (c) => {
    await withCaller(c);
    const body = await readJsonObject(c);
    const user = await consumeOneTimeToken(text(body.token_hash) || text(body.token), text(body.type));
    return c.json(await session(user));
  });

  // The link in a mail: confirms, then returns the browser to the page with the session in the fragment.
  app.get('/verify', async (c) => {
    const redirect =
      safeRedirect(c.req.query('redirect_to')) ??
      ctx.options.allowedOrigins.find((o) => o.startsWith('http')) ??
      ctx.publicUrl();
    const target = new URL(redirect);
    try {
      const user = await consumeOneTimeToken(c.req.query('token') ?? '', c.req.query('type') ?? '');
      const s = await session(user);
      target.hash = new URLSearchParams({
        access_token: s.access_token,
        expires_at: String(s.expires_at),
        expires_in: String(s.expires_in),
        refresh_token: s.refresh_token,
        token_type: 'bearer',
        type: c.req.query('type') ?? 'signup',
      }).toString();
    } catch (error) {
      if (!(error instanceof ApiError)) throw error;
      target.hash = new URLSearchParams({
        error: 'access_denied',
        error_code: 'otp_expired',
        error_description: error.message,
      }).toString();
    }
    return c.redirect(target.toString(), 303);
  });

  return app;
}
