import { Hono } from 'hono';
import type { AppContext, Env } from '../context.js';
import { readJsonObject } from '../http/body.js';
import { requireCaller } from '../http/caller.js';
import { ApiError } from '../http/errors.js';
import { readScript, type GenerationScripts } from './generationScripts.js';

/** The environment variable that turns the test controls on; any other value leaves them off. */
export const TEST_CONTROLS_VARIABLE = 'QUORVALE_BACKEND_TEST_CONTROLS';

export function testControlsEnabled(env: NodeJS.ProcessEnv = process.env): boolean {
  return env[TEST_CONTROLS_VARIABLE] === '1';
}

/**
 * `/testing/v1/generations`: scripts for "elevenlabs-music" (POST one, GET the requests received
 * and the scripts waiting, DELETE all). Service key only; without test controls every request is
 * refused.
 */
export function testingRoutes(ctx: AppContext, scripts: GenerationScripts | undefined): Hono<Env> {
  const app = new Hono<Env>();
  app.use('*', async (_c, next) => {
    if (!scripts)
      throw new ApiError(403, '42501', `Test controls are off; start the backend with ${TEST_CONTROLS_VARIABLE}=1`);
    await next();
  });
  app.use('*', requireCaller(ctx));
  app.use('*', async (c, next) => {
    if (c.var.caller.claims.role !== 'service_role')
      throw new ApiError(403, '42501', 'Test controls need the service key');
    await next();
  });

  app.post('/generations', async (c) => {
    const script = readScript(await readJsonObject(c));
    if (typeof script === 'string') throw new ApiError(400, 'PGRST102', script);
    scripts?.add(script);
    return c.json(script, 201);
  });
  app.get('/generations', (c) => c.json(scripts?.state()));
  app.delete('/generations', (c) => {
    scripts?.reset();
    return c.body(null, 204);
  });
  return app;
}
