import { Hono } from 'hono';
import type { AppContext, Env } from '../context.js';
import { readJsonObject } from './body.js';
import { requireCaller } from './caller.js';
import { ApiError } from './errors.js';

/**
 * The local mailbox over HTTP, for the service's own functions and for tests. Mails carry
 * sign-in links, so only the service key may read or write them.
 */
export function mailboxRoutes(ctx: AppContext): Hono<Env> {
  const app = new Hono<Env>();
  app.use('*', requireCaller(ctx));
  app.use('*', async (c, next) => {
    if (c.var.caller.claims.role !== 'service_role')
      throw new ApiError(403, '42501', 'The mailbox needs the service key');
    await next();
  });

  app.get('/messages', async (c) => c.json(await ctx.mailbox.list(c.req.query('to'))));

  app.post('/messages', async (c) => {
    const body = await readJsonObject(c);
    const { to, subject, text } = body;
    if (typeof to !== 'string' || typeof subject !== 'string' || typeof text !== 'string' || !to.includes('@')) {
      throw new ApiError(400, 'PGRST102', 'A message needs the texts to, subject and text');
    }
    return c.json(await ctx.mailbox.send(to, subject, text), 201);
  });

  return app;
}
