import { Hono, type Context } from 'hono';
import { createReadStream } from 'node:fs';
import { mkdir, rename, rm, stat, writeFile } from 'node:fs/promises';
import { dirname } from 'node:path';
import { Readable } from 'node:stream';
import type { AppContext, Caller, Env } from '../context.js';
import { firstRow, type Queryable } from '../db/database.js';
import { ApiError, fromDatabaseError } from '../http/errors.js';
import { readJsonObject } from '../http/body.js';
import { requireCaller, signedIn } from '../http/caller.js';
import { partialFile } from './partial-files.js';
import { KeyError, checkObjectName, isBucket, objectFile, parseRange, servedInline, type Bucket } from './keys.js';

interface ObjectRow {
  id: string;
  bucket_id: string;
  name: string;
  owner: string | null;
  content_type: string;
  size: string | number;
  cache_control: string | null;
  created_at: Date;
  updated_at: Date;
}

/** Errors in the storage client's shape. */
class StorageError extends ApiError {
  override body(): Record<string, unknown> {
    return { statusCode: String(this.status), error: this.code, message: this.message };
  }
}

/** The service itself, for the one read whose permission a signature already carries. */
const SERVICE: Caller = { claims: { role: 'service_role' }, token: '' };
const ANONYMOUS: Caller = { claims: { role: 'anon' }, token: '' };

const notFound = () => new StorageError(404, 'not_found', 'Object not found');
const forbidden = () =>
  new StorageError(403, 'Unauthorized', 'You can only store and remove files in your own folders');

/** Splits the part of the address after `prefix` into bucket and checked object name. */
function locate(c: Context, prefix: string): { bucket: Bucket; name: string } {
  const path = new URL(c.req.url).pathname;
  const start = path.indexOf(prefix);
  const rest = path.slice(start + prefix.length);
  const slash = rest.indexOf('/');
  const bucket = slash < 0 ? rest : rest.slice(0, slash);
  if (!isBucket(bucket)) throw new StorageError(404, 'Bucket not found', 'Bucket not found');
  try {
    const name = rest
      .slice(slash + 1)
      .split('/')
      .map((part) => decodeURIComponent(part))
      .join('/');
    return { bucket, name: checkObjectName(name) };
  } catch (error) {
    if (error instanceof KeyError || error instanceof URIError)
      throw new StorageError(400, 'InvalidKey', error.message);
    throw error;
  }
}

function objectJson(row: ObjectRow): Record<string, unknown> {
  const name = row.name.split('/').pop();
  return {
    name,
    id: row.id,
    updated_at: row.updated_at.toISOString(),
    created_at: row.created_at.toISOString(),
    last_accessed_at: row.updated_at.toISOString(),
    metadata: {
      size: Number(row.size),
      mimetype: row.content_type,
      cacheControl: row.cache_control ?? 'max-age=3600',
      eTag: `"${row.id}"`,
    },
  };
}

/** Buckets "audio" and "sounds": files on disk, their index in the database, access per caller. */
export function storageRoutes(ctx: AppContext): Hono<Env> {
  const app = new Hono<Env>();

  /**
   * Work on the object index as the caller: its row-level policies (schema/app) decide which
   * objects the caller may see, store, replace and remove.
   */
  const asCaller = async <T>(caller: Caller, work: (tx: Queryable) => Promise<T>): Promise<T> => {
    try {
      return await ctx.db.asCaller(caller.claims, work);
    } catch (error) {
      throw fromDatabaseError(error, signedIn(caller));
    }
  };

  /** Asked before a file is touched: the policies guard the index, not the files on disk. */
  const mayWrite = async (caller: Caller, bucket: Bucket, name: string): Promise<boolean> =>
    (
      await asCaller(caller, (tx) =>
        tx.query<{ ok: boolean }>('select public.can_write_object($1, $2) as ok', [bucket, name]),
      )
    ).rows[0]?.ok === true;

  /** The object, if it exists and the caller may read it. */
  const find = (caller: Caller, bucket: Bucket, name: string): Promise<ObjectRow | undefined> =>
    asCaller(
      caller,
      async (tx) =>
        (await tx.query<ObjectRow>('select * from storage.objects where bucket_id = $1 and name = $2', [bucket, name]))
          .rows[0],
    );

  const serve = async (c: Context<Env>, bucket: Bucket, row: ObjectRow, download?: string) => {
    const file = objectFile(ctx.storageDir, bucket, row.name);
    // A row whose file never arrived (a crash between the two) names nothing to serve.
    const size = (
      await stat(file).catch((error: unknown) => {
        if ((error as NodeJS.ErrnoException).code === 'ENOENT') throw notFound();
        throw error;
      })
    ).size;
    const range = parseRange(c.req.header('range'), size);
    const headers: Record<string, string> = {
      'Content-Type': row.content_type,
      'Accept-Ranges': 'bytes',
      'Cache-Control': row.cache_control ?? 'no-cache',
      ETag: `"${row.id}-${new Date(row.updated_at).getTime()}"`,
      'Last-Modified': new Date(row.updated_at).toUTCString(),
      'X-Content-Type-Options': 'nosniff',
    };
    const filename = encodeURIComponent(download || (row.name.split('/').pop() as string));
    headers['Content-Disposition'] =
      download !== undefined || !servedInline(row.content_type)
        ? `attachment; filename*=UTF-8''${filename}`
        : `inline; filename*=UTF-8''${filename}`;
    if (range === null) {
      return new Response(null, { status: 416, headers: { ...headers, 'Content-Range': `bytes */${size}` } });
    }
    const { start, end } = range ?? { start: 0, end: size - 1 };
    headers['Content-Length'] = String(size === 0 ? 0 : end - start + 1);
    if (range) headers['Content-Range'] = `bytes ${start}-${end}/${size}`;
    const body =
      c.req.method === 'HEAD' || size === 0
        ? null
        : (Readable.toWeb(createReadStream(file, { start, end })) as unknown as ReadableStream);
    return new Response(body, { status: range ? 206 : 200, headers });
  };

  // Signed addresses carry their own permission: no key needed.
  app.on(['GET', 'HEAD'], '/object/sign/*', async (c) => {
    const { bucket, name } = locate(c, '/object/sign/');
    const granted = await ctx.tokens.verifyObject(c.req.query('token') ?? '');
    if (granted !== `${bucket}/${name}`)
      throw new StorageError(400, 'InvalidSignature', 'The signature does not match this object');
    const row = await find(SERVICE, bucket, name);
    if (!row) throw notFound();
    return serve(c, bucket, row, c.req.query('download'));
  });

  // Public addresses serve what anyone may read: objects that public rows point to.
  app.on(['GET', 'HEAD'], '/object/public/*', async (c) => {
    const { bucket, name } = locate(c, '/object/public/');
    const row = await find(ANONYMOUS, bucket, name);
    if (!row) throw notFound();
    return serve(c, bucket, row, c.req.query('download'));
  });

  app.use('*', requireCaller(ctx));

  app.get('/bucket', (c) => c.json(['audio', 'sounds'].map((id) => ({ id, name: id, public: false }))));

  const sign = async (caller: Caller, bucket: Bucket, name: string, expiresIn: number): Promise<string | undefined> => {
    if (!(await find(caller, bucket, name))) return undefined;
    const token = await ctx.tokens.signObject(`${bucket}/${name}`, expiresIn);
    return `/object/sign/${bucket}/${name}?token=${token}`;
  };

  const expiry = (value: unknown): number => {
    if (typeof value !== 'number' || !Number.isInteger(value) || value < 1 || value > 365 * 24 * 3600) {
      throw new StorageError(400, 'InvalidParameter', 'expiresIn must be a whole number of seconds from 1 to one year');
    }
    return value;
  };

  app.post('/object/sign/*', async (c) => {
    const path = new URL(c.req.url).pathname;
    const body = await readJsonObject(c);
    const rest = path.slice(path.indexOf('/object/sign/') + '/object/sign/'.length);
    if (!rest.includes('/')) {
      // Many at once: one answer per path, with an error for those that cannot be signed.
      if (!isBucket(rest)) throw new StorageError(404, 'Bucket not found', 'Bucket not found');
      const paths = body.paths;
      if (!Array.isArray(paths) || paths.length > 1000 || !paths.every((p) => typeof p === 'string')) {
        throw new StorageError(400, 'InvalidParameter', 'paths must be a list of at most 1000 object names');
      }
      const expiresIn = expiry(body.expiresIn);
      const answers = [];
      for (const p of paths as string[]) {
        let signed: string | undefined;
        try {
          signed = await sign(c.var.caller, rest, checkObjectName(p), expiresIn);
        } catch (error) {
          if (!(error instanceof KeyError)) throw error;
        }
        answers.push(
          signed
            ? { error: null, path: p, signedURL: signed }
            : { error: 'Either the object does not exist or you do not have access to it', path: p, signedURL: null },
        );
      }
      return c.json(answers);
    }
    const { bucket, name } = locate(c, '/object/sign/');
    const signed = await sign(c.var.caller, bucket, name, expiry(body.expiresIn));
    if (!signed) throw notFound();
    return c.json({ signedURL: signed });
  });

  app.post('/object/list/*', async (c) => {
    const bucket = new URL(c.req.url).pathname.split('/object/list/')[1] ?? '';
    if (!isBucket(bucket)) throw new StorageError(404, 'Bucket not found', 'Bucket not found');
    const body = await readJsonObject(c);
    const prefix = typeof body.prefix === 'string' ? body.prefix.replace(/^\/+|\/+$/g, '') : '';
    const limit = typeof body.limit === 'number' ? Math.max(0, Math.min(1000, Math.floor(body.limit))) : 100;
    const offset = typeof body.offset === 'number' ? Math.max(0, Math.floor(body.offset)) : 0;
    const search = typeof body.search === 'string' ? body.search : '';
    const sortBy = (body.sortBy ?? {}) as { column?: unknown; order?: unknown };
    const column = ['name', 'created_at', 'updated_at'].includes(String(sortBy.column))
      ? String(sortBy.column)
      : 'name';
    const descending = String(sortBy.order).toLowerCase() === 'desc';
    // A listing shows the caller's own folders and uploads, not everything they may read.
    const rows = await asCaller(
      c.var.caller,
      async (tx) =>
        (
          await tx.query<ObjectRow>(
            `select * from storage.objects where bucket_id = $1 and starts_with(name, $2)
               and (owner = auth.uid() or public.can_write_object(bucket_id, name))`,
            [bucket, prefix === '' ? '' : `${prefix}/`],
          )
        ).rows,
    );
    const entries = new Map<string, Record<string, unknown>>();
    for (const row of rows) {
      const rest = prefix === '' ? row.name : row.name.slice(prefix.length + 1);
      const [head, ...tail] = rest.split('/');
      if (!head || (search && !head.includes(search))) continue;
      if (tail.length > 0) {
        if (!entries.has(head))
          entries.set(head, {
            name: head,
            id: null,
            updated_at: null,
            created_at: null,
            last_accessed_at: null,
            metadata: null,
          });
      } else entries.set(head, objectJson(row));
    }
    const sorted = [...entries.values()].sort((a, b) => {
      const key = (e: Record<string, unknown>) => String(e[column] ?? e.name);
      return descending ? key(b).localeCompare(key(a)) : key(a).localeCompare(key(b));
    });
    return c.json(sorted.slice(offset, offset + limit));
  });

  app.get('/object/info/*', async (c) => {
    const { bucket, name } = locate(c, '/object/info/');
    const row = await find(c.var.caller, bucket, name);
    if (!row) throw notFound();
    return c.json({
      ...objectJson(row),
      name: row.name,
      bucket_id: bucket,
      size: Number(row.size),
      content_type: row.content_type,
    });
  });

  const download = async (c: Context<Env>, prefix: string) => {
    const { bucket, name } = locate(c, prefix);
    const row = await find(c.var.caller, bucket, name);
    if (!row) throw notFound();
    return serve(c, bucket, row, c.req.query('download'));
  };
  app.on(['GET', 'HEAD'], '/object/authenticated/*', (c) => download(c, '/object/authenticated/'));
  app.on(['GET', 'HEAD'], '/object/*', (c) => download(c, '/object/'));

  const upload = async (c: Context<Env>, upsert: boolean) => {
    const { bucket, name } = locate(c, '/object/');
    const caller = c.var.caller;
    if (!(await mayWrite(caller, bucket, name))) throw forbidden();
    let bytes: Uint8Array;
    let contentType = c.req.header('content-type') ?? 'application/octet-stream';
    let cacheControl = c.req.header('cache-control') ?? null;
    if (contentType.startsWith('multipart/form-data')) {
      const form = await c.req.formData();
      const file = [...form.values()].find((v): v is File => typeof v !== 'string');
      if (!file) throw new StorageError(400, 'InvalidRequest', 'The form holds no file');
      bytes = new Uint8Array(await file.arrayBuffer());
      contentType = file.type || 'application/octet-stream';
      const control = form.get('cacheControl');
      if (typeof control === 'string' && /^\d+$/.test(control)) cacheControl = `max-age=${control}`;
    } else {
      bytes = new Uint8Array(await c.req.arrayBuffer());
    }
    contentType = contentType.split(';')[0]?.trim() || 'application/octet-stream';
    const file = objectFile(ctx.storageDir, bucket, name);
    // Written beside the target and renamed, so a reader never sees half a file; renamed only
    // once the index row is committed, so a crash in between never serves new bytes under an old
    // row. What a crash leaves half-written is removed at the next start.
    await mkdir(dirname(file), { recursive: true });
    const partial = partialFile(file);
    await writeFile(partial, bytes);
    try {
      const id = await saveRow(caller, upsert, bucket, name, contentType, bytes.byteLength, cacheControl);
      await rename(partial, file);
      return c.json({ Key: `${bucket}/${name}`, Id: id });
    } finally {
      await rm(partial, { force: true });
    }
  };

  const saveRow = (
    caller: Caller,
    upsert: boolean,
    bucket: Bucket,
    name: string,
    contentType: string,
    size: number,
    cacheControl: string | null,
  ): Promise<string> =>
    asCaller(caller, async (tx) => {
      const existing = await tx.query<{ id: string }>(
        'select id from storage.objects where bucket_id = $1 and name = $2 for update',
        [bucket, name],
      );
      if (existing.rows[0] && !upsert) throw new StorageError(409, 'Duplicate', 'The resource already exists');
      const saved = await tx.query<{ id: string }>(
        `insert into storage.objects (bucket_id, name, owner, content_type, size, cache_control)
         values ($1, $2, $3, $4, $5, $6)
         on conflict (bucket_id, name) do update set content_type = excluded.content_type, size = excluded.size,
           cache_control = excluded.cache_control, updated_at = now()
         returning id`,
        [bucket, name, signedIn(caller) ? caller.claims.sub : null, contentType, size, cacheControl],
      );
      return firstRow(saved.rows).id;
    });
  app.post('/object/*', (c) => upload(c, (c.req.header('x-upsert') ?? '').toLowerCase() === 'true'));
  app.put('/object/*', (c) => upload(c, true));

  app.delete('/object/*', async (c) => {
    const bucket = new URL(c.req.url).pathname.split('/object/')[1] ?? '';
    if (!isBucket(bucket)) throw new StorageError(404, 'Bucket not found', 'Bucket not found');
    const body = await readJsonObject(c);
    const prefixes = body.prefixes;
    if (!Array.isArray(prefixes) || prefixes.length > 1000 || !prefixes.every((p) => typeof p === 'string')) {
      throw new StorageError(400, 'InvalidParameter', 'prefixes must be a list of at most 1000 object names');
    }
    const removed: Record<string, unknown>[] = [];
    for (const raw of prefixes as string[]) {
      let name: string;
      try {
        name = checkObjectName(raw);
      } catch {
        continue;
      }
      const row = await asCaller(
        c.var.caller,
        async (tx) =>
          (
            await tx.query<ObjectRow>('delete from storage.objects where bucket_id = $1 and name = $2 returning *', [
              bucket,
              name,
            ])
          ).rows[0],
      );
      if (!row) continue;
      await rm(objectFile(ctx.storageDir, bucket, name), { force: true });
      removed.push({ ...objectJson(row), name: row.name, bucket_id: bucket });
    }
    return c.json(removed);
  });

  return app;
}
