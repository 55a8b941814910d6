import { Hono, type Context } from 'hono';
import { readdir } from 'node:fs/promises';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { BODY_LIMITS } from '../config.js';
import type { AppContext, Env } from '../context.js';
import { resolveCaller } from '../http/caller.js';
import { ApiError } from '../http/errors.js';
import { functionsDir } from '../paths.js';
import type { FunctionModule } from './contract.js';

const NAME = /^[a-z0-9]+(?:-[a-z0-9]+)*$/;

/** Loads one module per function from the functions folder; the file name is the function name. */
export async function loadFunctions(folder = functionsDir): Promise<Map<string, FunctionModule>> {
  const modules = new Map<string, FunctionModule>();
  for (const file of (await readdir(folder)).sort()) {
    const match = /^(.+)\.(ts|js)$/.exec(file);
    if (!match || file.endsWith('.d.ts') || !NAME.test(match[1] as string)) continue;
    const loaded = (await import(pathToFileURL(join(folder, file)).href)) as Partial<FunctionModule>;
    if (typeof loaded.default !== 'function') throw new Error(`server function ${file} has no default handler`);
    modules.set(match[1] as string, loaded as FunctionModule);
  }
  return modules;
}

async function readLimited(request: Request, maxBytes: number): Promise<Uint8Array<ArrayBuffer> | undefined> {
  if (request.method === 'GET' || request.method === 'HEAD' || !request.body) return undefined;
  const declared = Number(request.headers.get('content-length') ?? '0');
  const tooLarge = () => new ApiError(413, 'PGRST413', `Request body is larger than ${maxBytes} bytes`);
  if (declared > maxBytes) throw tooLarge();
  const chunks: Uint8Array[] = [];
  let size = 0;
  for await (const chunk of request.body as unknown as AsyncIterable<Uint8Array>) {
    size += chunk.byteLength;
    if (size > maxBytes) throw tooLarge();
    chunks.push(chunk);
  }
  return new Uint8Array(Buffer.concat(chunks)) as Uint8Array<ArrayBuffer>;
}

/** Runs `/functions/v1/<name>[/…]` through the module of that name, after checking the caller. */
export function functionRoutes(ctx: AppContext, modules: Map<string, FunctionModule>): Hono<Env> {
  const app = new Hono<Env>();

  const invoke = async (c: Context<Env>) => {
    const name = c.req.param('name') ?? '';
    const module = modules.get(name);
    if (!module) return c.json({ error: `Function "${name}" was not found`, code: 'NOT_FOUND' }, 404);
    const config = module.config ?? {};
    const apikey = c.req.header('apikey');
    const authorization = c.req.header('authorization');
    if (config.verifyJwt !== false || apikey || authorization) await resolveCaller(ctx, { apikey, authorization });

    const body = await readLimited(c.req.raw, config.maxBodyBytes ?? BODY_LIMITS.functions);
    const url = new URL(c.req.url);
    url.pathname = url.pathname.replace(/^\/functions\/v1/, '');
    // The caller's signal goes along: a function holding its reply learns when the caller left.
    const request = new Request(url, {
      method: c.req.method,
      headers: c.req.raw.headers,
      body,
      signal: c.req.raw.signal,
    });
    try {
      return await module.default(request, {
        url: ctx.publicUrl(),
        anonKey: ctx.tokens.anonKey,
        serviceKey: ctx.tokens.serviceKey,
        ...(ctx.generationScripts ? { generationScripts: ctx.generationScripts } : {}),
      });
    } catch (error) {
      process.stderr.write(
        `server function ${name} failed: ${error instanceof Error ? (error.stack ?? error.message) : String(error)}\n`,
      );
      return c.json({ error: `The server function "${name}" failed` }, 500);
    }
  };

  app.all('/:name', invoke);
  app.all('/:name/*', invoke);
  return app;
}
