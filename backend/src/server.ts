import { serve, type ServerType } from '@hono/node-server';
import { Hono, type Context } from 'hono';
import type { AddressInfo } from 'node:net';
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { authRoutes } from './auth/routes.js';
import { Mailbox } from './auth/mailbox.js';
import { Sessions } from './auth/sessions.js';
import { Tokens, loadSecret } from './auth/tokens.js';
import { BODY_LIMITS, resolveOptions, type BackendOptions } from './config.js';
import type { AppContext, Env } from './context.js';
import { Catalog } from './db/catalog.js';
import type { Database } from './db/database.js';
import { EmbeddedDatabase } from './db/embedded.js';
import { ServerDatabase } from './db/server.js';
import { lockDataFolder } from './data-lock.js';
import { functionRoutes, loadFunctions } from './functions-host/host.js';
import { cors } from './http/cors.js';
import { diagnosticsPageRoutes } from './http/diagnostics-page.js';
import { ApiError } from './http/errors.js';
import { mailboxRoutes } from './http/mailbox-routes.js';
import { MemoryBudget } from './http/memory-budget.js';
import { Realtime } from './realtime/realtime.js';
import { restRoutes } from './rest/routes.js';
import { removePartialFiles } from './storage/partial-files.js';
import { storageRoutes } from './storage/routes.js';
import { GenerationScripts } from './testing/generationScripts.js';
import { testControlsEnabled, testingRoutes } from './testing/routes.js';

export interface RunningBackend {
  /** Address of the service, for example "http://127.0.0.1:54321". */
  url: string;
  port: number;
  /** The public client key ("anon"): safe to ship in the interface. */
  anonKey: string;
  /** The service key: full access, for tests and trusted tools only. */
  serviceKey: string;
  dataDir: string;
  stop(): Promise<void>;
}

/** Half-written uploads this old in a folder shared by several processes are left by a crash. */
const PARTIAL_UPLOAD_AGE_MS = 60 * 60 * 1000;

/** How long a stop waits for the requests in flight before closing their connections. */
const STOP_GRACE_MS = 8_000;

/** Storage's JSON requests (signing, listing, removing) are small; uploads are not. */
function storageBodyLimit(c: Context): number {
  const path = new URL(c.req.url).pathname;
  const json = c.req.method === 'DELETE' || /\/object\/(sign|list)\//.test(path);
  return json ? BODY_LIMITS.json : BODY_LIMITS.storage;
}

/** The running service with its database, for in-process measurements; not part of the public API. */
export interface LocalBackend extends RunningBackend {
  db: Database;
  catalog: Catalog;
}

/**
 * The database server when one is named; else the embedded database, which only one process may
 * open, so the data folder is claimed first.
 */
async function openDatabase(options: BackendOptions): Promise<{ db: Database; unlock: () => Promise<void> }> {
  if (options.databaseUrl) {
    await mkdir(options.dataDir, { recursive: true });
    return { db: await ServerDatabase.open(options.databaseUrl), unlock: () => Promise.resolve() };
  }
  const unlock = await lockDataFolder(options.dataDir);
  try {
    return { db: await EmbeddedDatabase.open(join(options.dataDir, 'db')), unlock };
  } catch (error) {
    await unlock();
    throw error;
  }
}

/** Opens the database, applies migrations and starts answering on the configured port. */
export async function startServer(given: Partial<BackendOptions> = {}): Promise<LocalBackend> {
  const options = resolveOptions(given);
  const { db, unlock } = await openDatabase(options);
  try {
    const tokens = await Tokens.create(await loadSecret(options.dataDir));
    const catalog = await db.asService((tx) => Catalog.load(tx));
    const storageDir = join(options.dataDir, 'storage');
    await removePartialFiles(storageDir, db.sharedByProcesses ? PARTIAL_UPLOAD_AGE_MS : 0);
    let url = '';
    const ctx: AppContext = {
      options,
      db,
      catalog,
      tokens,
      sessions: new Sessions(db),
      mailbox: new Mailbox(join(options.dataDir, 'mailbox')),
      storageDir,
      publicUrl: () => options.publicUrl ?? url,
      // Only an explicit environment setting turns them on, never an option a caller could pass.
      ...(testControlsEnabled() ? { generationScripts: new GenerationScripts() } : {}),
    };

    let draining = false;
    const app = new Hono<Env>();
    app.use('*', cors(options));
    // While stopping, answers end their connection, so that keep-alive clients reconnect elsewhere.
    app.use('*', async (c, next) => {
      await next();
      if (draining) c.header('Connection', 'close');
    });
    if (options.logRequests) {
      app.use('*', async (c, next) => {
        const started = performance.now();
        await next();
        process.stderr.write(
          `${c.req.method} ${new URL(c.req.url).pathname} ${c.res.status} ${(performance.now() - started).toFixed(1)}ms\n`,
        );
      });
    }
    app.onError((error, c) => {
      if (error instanceof ApiError) {
        return c.json(error.body(), error.status as 400, error.status === 413 ? { Connection: 'close' } : {});
      }
      process.stderr.write(
        `internal error: ${error instanceof Error ? (error.stack ?? error.message) : String(error)}\n`,
      );
      return c.json({ code: 'XX000', message: 'Internal error', details: null, hint: null }, 500);
    });
    app.notFound((c) =>
      c.json(
        {
          code: 'PGRST404',
          message: `No route for ${c.req.method} ${new URL(c.req.url).pathname}`,
          details: null,
          hint: null,
        },
        404,
      ),
    );

    // The public (anon) key is meant for every client; handing it out here lets scripts build
    // an interface for whichever installation answers.
    app.get('/health', (c) => c.json({ status: 'ok', service: 'quorvale-backend', publicKey: tokens.anonKey }));
    const budget = new MemoryBudget(options.requestMemoryBytes);
    const limit = (bytes: number) => budget.limit(() => bytes);
    app.use('/auth/v1/*', limit(BODY_LIMITS.auth));
    app.route('/auth/v1', authRoutes(ctx));
    app.use('/rest/v1/*', limit(BODY_LIMITS.rest));
    app.route('/rest/v1', restRoutes(ctx));
    app.use('/storage/v1/*', budget.limit(storageBodyLimit));
    app.route('/storage/v1', storageRoutes(ctx));
    app.use('/functions/v1/*', limit(BODY_LIMITS.functions));
    app.route('/functions/v1', functionRoutes(ctx, await loadFunctions()));
    app.use('/mailbox/v1/*', limit(BODY_LIMITS.auth));
    app.route('/mailbox/v1', mailboxRoutes(ctx));
    app.route('/diagnostics', diagnosticsPageRoutes(ctx));
    app.use('/testing/v1/*', limit(BODY_LIMITS.json));
    app.route('/testing/v1', testingRoutes(ctx, ctx.generationScripts));

    const realtime = await Realtime.open(ctx);
    app.use('/realtime/v1/*', limit(BODY_LIMITS.json));
    app.route('/realtime/v1', realtime.httpRoutes());

    const server: ServerType = await new Promise((resolve, reject) => {
      const s = serve({ fetch: app.fetch, port: options.port, hostname: options.host }, () => resolve(s));
      s.once('error', reject);
    });
    // Clients keep idle connections for a few seconds; the server must keep them longer, or a
    // request sent just as the server closes one fails with a reset.
    const http = server as unknown as {
      keepAliveTimeout: number;
      headersTimeout: number;
      closeIdleConnections(): void;
      closeAllConnections(): void;
    };
    http.keepAliveTimeout = 65_000;
    http.headersTimeout = 66_000;
    realtime.attach(server);
    const port = (server.address() as AddressInfo).port;
    url = `http://${options.host}:${port}`;

    let stopping: Promise<void> | undefined;
    return {
      url,
      port,
      anonKey: tokens.anonKey,
      serviceKey: tokens.serviceKey,
      dataDir: options.dataDir,
      db,
      catalog,
      stop: () =>
        (stopping ??= (async () => {
          draining = true;
          await realtime.close();
          // No new connections; idle ones close now, busy ones once their answer is sent.
          const drained = new Promise<void>((resolve) => server.close(() => resolve()));
          http.closeIdleConnections();
          let timer: NodeJS.Timeout | undefined;
          await Promise.race([drained, new Promise((resolve) => (timer = setTimeout(resolve, STOP_GRACE_MS)))]);
          clearTimeout(timer);
          http.closeAllConnections();
          await db.close();
          await unlock();
        })()),
    };
  } catch (error) {
    await db.close();
    await unlock();
    throw error;
  }
}
