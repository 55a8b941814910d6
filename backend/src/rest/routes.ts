import { Hono, type Context } from 'hono';
import type { AppContext, Caller, Env } from '../context.js';
import type { Table } from '../db/catalog.js';
import type { Queryable } from '../db/database.js';
import { ApiError, fromDatabaseError } from '../http/errors.js';
import { readJson } from '../http/body.js';
import { requireCaller, signedIn } from '../http/caller.js';
import {
  Params,
  checkColumn,
  compileRead,
  compileReturning,
  filterSql,
  findTable,
  ident,
  tableRef,
} from './compile.js';
import {
  QuerySyntaxError,
  isIdentifier,
  parseColumnList,
  parseReadQuery,
  parseSelect,
  type ReadQuery,
} from './syntax.js';

const OBJECT_TYPE = 'application/vnd.pgrst.object+json';

interface Preferences {
  returnRepresentation: boolean;
  count: boolean;
  resolution?: 'merge-duplicates' | 'ignore-duplicates';
}

function preferences(header: string | undefined): Preferences {
  const items = (header ?? '').split(',').map((p) => p.trim());
  const resolution = items.find((p) => p.startsWith('resolution='))?.slice('resolution='.length);
  return {
    returnRepresentation: items.includes('return=representation'),
    count: items.some((p) => p === 'count=exact' || p === 'count=planned' || p === 'count=estimated'),
    resolution: resolution === 'merge-duplicates' || resolution === 'ignore-duplicates' ? resolution : undefined,
  };
}

function parse<T>(work: () => T): T {
  try {
    return work();
  } catch (error) {
    if (error instanceof QuerySyntaxError) throw new ApiError(400, 'PGRST100', error.message, error.details);
    throw error;
  }
}

interface Result {
  total: number | null;
  rows: unknown[];
}

/** Tables and remote procedures over HTTP, each request run as its caller under the policies. */
export function restRoutes(ctx: AppContext): Hono<Env> {
  const app = new Hono<Env>();
  app.use('*', requireCaller(ctx));

  app.use('*', async (c, next) => {
    for (const header of ['accept-profile', 'content-profile']) {
      const profile = c.req.header(header);
      if (profile && profile !== 'public') {
        throw new ApiError(406, 'PGRST106', 'The schema must be one of the following: public');
      }
    }
    await next();
  });

  const run = async (caller: Caller, work: (tx: Queryable) => Promise<Result>, single: boolean): Promise<Result> => {
    try {
      return await ctx.db.asCaller(caller.claims, async (tx) => {
        const result = await work(tx);
        // A single object was asked for: anything else is an error, and nothing is kept.
        if (single && result.rows.length !== 1) {
          throw new ApiError(
            406,
            'PGRST116',
            'JSON object requested, multiple (or no) rows returned',
            `The result contains ${result.rows.length} rows`,
          );
        }
        return result;
      });
    } catch (error) {
      throw fromDatabaseError(error, signedIn(caller));
    }
  };

  const answer = (c: Context<Env>, status: number, result: Result, withBody: boolean, query?: ReadQuery): Response => {
    const single = (c.req.header('accept') ?? '').includes(OBJECT_TYPE);
    const headers: Record<string, string> = {
      'Content-Type': `${single ? OBJECT_TYPE : 'application/json'}; charset=utf-8`,
    };
    const first = query?.offset ?? 0;
    const range = result.rows.length > 0 ? `${first}-${first + result.rows.length - 1}` : '*';
    headers['Content-Range'] = `${range}/${result.total ?? '*'}`;
    if (!withBody) return new Response(null, { status, headers });
    return new Response(JSON.stringify(single ? result.rows[0] : result.rows), { status, headers });
  };

  const rowsOf = (row: { total: unknown; body: unknown } | undefined): Result => ({
    total: row?.total === null || row?.total === undefined ? null : Number(row.total),
    rows: (row?.body as unknown[]) ?? [],
  });

  const read = async (c: Context<Env>, table: Table, head: boolean) => {
    const query = parse(() => parseReadQuery(new URL(c.req.url).searchParams));
    const prefer = preferences(c.req.header('prefer'));
    const single = (c.req.header('accept') ?? '').includes(OBJECT_TYPE);
    const compiled = compileRead(ctx.catalog, table, query, prefer.count);
    const result = await run(
      c.var.caller,
      async (tx) => rowsOf((await tx.query<{ total: unknown; body: unknown }>(compiled.sql, compiled.params)).rows[0]),
      single,
    );
    return answer(c, 200, result, !head, query);
  };

  app.get('/:table', (c) => read(c, findTable(ctx.catalog, c.req.param('table')), false));
  app.on('HEAD', '/:table', (c) => read(c, findTable(ctx.catalog, c.req.param('table')), true));

  app.post('/:table', async (c) => {
    const table = findTable(ctx.catalog, c.req.param('table'));
    const search = new URL(c.req.url).searchParams;
    const prefer = preferences(c.req.header('prefer'));
    const select = parse(() => parseSelect(search.get('select') ?? '*'));
    const body = await readJson(c);
    const rows = (Array.isArray(body) ? body : [body]).map((row) => {
      if (typeof row !== 'object' || row === null || Array.isArray(row)) {
        throw new ApiError(400, 'PGRST102', 'Each row to insert must be a JSON object');
      }
      return row as Record<string, unknown>;
    });
    const listed = search.has('columns') ? parse(() => parseColumnList(search.get('columns') as string)) : undefined;
    listed?.forEach((col) => checkColumn(table, col));
    const conflict = search.has('on_conflict')
      ? parse(() => parseColumnList(search.get('on_conflict') as string))
      : table.primaryKey;
    conflict.forEach((col) => checkColumn(table, col));

    // Rows with the same keys go in together; keys a row leaves out take the column default.
    const groups = new Map<string, { columns: string[]; rows: Record<string, unknown>[] }>();
    for (const row of rows) {
      const columns = Object.keys(row)
        .filter((k) => !listed || listed.includes(k))
        .sort();
      for (const col of columns) {
        if (!isIdentifier(col) || !table.columns.has(col)) {
          throw new ApiError(
            400,
            'PGRST204',
            `Could not find the '${col}' column of '${table.name}' in the schema cache`,
          );
        }
      }
      const key = columns.join(',');
      const group = groups.get(key) ?? { columns, rows: [] };
      group.rows.push(Object.fromEntries(columns.map((col) => [col, row[col]])));
      groups.set(key, group);
    }

    const single = (c.req.header('accept') ?? '').includes(OBJECT_TYPE);
    const result = await run(
      c.var.caller,
      async (tx) => {
        const all: Result = { total: 0, rows: [] };
        for (const group of groups.values()) {
          const params = new Params();
          const cols = group.columns.map(ident).join(', ');
          let statement =
            group.columns.length === 0
              ? `insert into ${tableRef(table)} select from generate_series(1, ${params.add(group.rows.length)}::int)`
              : `insert into ${tableRef(table)} (${cols}) select ${cols} from json_populate_recordset(null::${tableRef(table)}, ${params.add(JSON.stringify(group.rows))}::json)`;
          if (prefer.resolution) {
            const target = conflict.map(ident).join(', ');
            const updates = group.columns.map((col) => `${ident(col)} = excluded.${ident(col)}`);
            statement +=
              prefer.resolution === 'ignore-duplicates' || updates.length === 0
                ? ` on conflict (${target}) do nothing`
                : ` on conflict (${target}) do update set ${updates.join(', ')}`;
          }
          statement += ' returning *';
          const sql = prefer.returnRepresentation
            ? compileReturning(ctx.catalog, table, statement, select, params)
            : `with _w as (${statement}) select count(*) as total, '[]'::json as body from _w`;
          const part = rowsOf((await tx.query<{ total: unknown; body: unknown }>(sql, params.values)).rows[0]);
          all.total = (all.total ?? 0) + (part.total ?? 0);
          all.rows.push(...part.rows);
        }
        return all;
      },
      single && prefer.returnRepresentation,
    );
    return answer(
      c,
      201,
      { total: prefer.count ? result.total : null, rows: result.rows },
      prefer.returnRepresentation,
    );
  });

  const change = async (c: Context<Env>, kind: 'update' | 'delete') => {
    const table = findTable(ctx.catalog, c.req.param('table') ?? '');
    const search = new URL(c.req.url).searchParams;
    const prefer = preferences(c.req.header('prefer'));
    const query = parse(() => parseReadQuery(search));
    const params = new Params();
    const where = filterSql(table, query.filters, tableRef(table), params);
    let statement: string;
    if (kind === 'update') {
      const body = await readJson(c);
      if (typeof body !== 'object' || body === null || Array.isArray(body)) {
        throw new ApiError(400, 'PGRST102', 'An update takes one JSON object');
      }
      const columns = Object.keys(body);
      for (const col of columns) {
        if (!isIdentifier(col) || !table.columns.has(col)) {
          throw new ApiError(
            400,
            'PGRST204',
            `Could not find the '${col}' column of '${table.name}' in the schema cache`,
          );
        }
      }
      if (columns.length === 0)
        return answer(c, prefer.returnRepresentation ? 200 : 204, { total: 0, rows: [] }, prefer.returnRepresentation);
      const source = params.add(JSON.stringify(body));
      const sets = columns.map((col) => `${ident(col)} = _src.${ident(col)}`).join(', ');
      statement = `update ${tableRef(table)} set ${sets} from json_populate_record(null::${tableRef(table)}, ${source}::json) as _src where ${where} returning ${tableRef(table)}.*`;
    } else {
      statement = `delete from ${tableRef(table)} where ${where} returning *`;
    }
    const sql = prefer.returnRepresentation
      ? compileReturning(ctx.catalog, table, statement, query.select, params)
      : `with _w as (${statement}) select count(*) as total, '[]'::json as body from _w`;
    const single = (c.req.header('accept') ?? '').includes(OBJECT_TYPE) && prefer.returnRepresentation;
    const result = await run(
      c.var.caller,
      async (tx) => rowsOf((await tx.query<{ total: unknown; body: unknown }>(sql, params.values)).rows[0]),
      single,
    );
    return answer(
      c,
      prefer.returnRepresentation ? 200 : 204,
      { total: prefer.count ? result.total : null, rows: result.rows },
      prefer.returnRepresentation,
    );
  };

  app.patch('/:table', (c) => change(c, 'update'));
  app.delete('/:table', (c) => change(c, 'delete'));

  const callProcedure = async (c: Context<Env>, args: Record<string, unknown>) => {
    const name = c.req.param('name') ?? '';
    const procedure = ctx.catalog.procedures.get(name);
    if (!procedure) {
      throw new ApiError(404, 'PGRST202', `Could not find the function public.${name} in the schema cache`);
    }
    const params = new Params();
    const named: string[] = [];
    for (const key of Object.keys(args)) {
      const arg = procedure.args.find((a) => a.name === key);
      if (!arg)
        throw new ApiError(
          404,
          'PGRST202',
          `Could not find the function public.${name}(${Object.keys(args).join(', ')}) in the schema cache`,
        );
      const value = args[key];
      const text =
        value === null || value === undefined ? null : typeof value === 'string' ? value : JSON.stringify(value);
      const param = params.add(text);
      // The type name comes from the catalog, never from the request.
      const expression =
        arg.type.endsWith('[]') && Array.isArray(value)
          ? `(select array_agg(_v) from json_array_elements_text(${param}::json) as _v)::${arg.type}`
          : `${param}::${arg.type}`;
      named.push(`${ident(arg.name)} => ${expression}`);
    }
    const missing = procedure.args.filter((a) => !a.hasDefault && !(a.name in args));
    if (missing.length > 0) {
      throw new ApiError(
        404,
        'PGRST202',
        `Could not find the function public.${name} without ${missing.map((a) => a.name).join(', ')} in the schema cache`,
      );
    }
    const call = `public.${ident(procedure.name)}(${named.join(', ')})`;
    const sql = procedure.returnsScalar
      ? `select null::bigint as total, to_json(${call}) as body`
      : `select null::bigint as total, coalesce((select json_agg(_p) from ${call} as _p), '[]'::json) as body`;
    const result = await run(
      c.var.caller,
      async (tx) => {
        const row = (await tx.query<{ total: unknown; body: unknown }>(sql, params.values)).rows[0];
        return { total: null, rows: [row?.body ?? null] };
      },
      false,
    );
    const value = result.rows[0];
    // A procedure returning one row (not a set) answers that row as an object.
    const body = !procedure.returnsScalar && !procedure.returnsSet && Array.isArray(value) ? (value[0] ?? null) : value;
    return c.json(body as object, 200);
  };

  app.post('/rpc/:name', async (c) => {
    const body = (await readJson(c)) ?? {};
    if (typeof body !== 'object' || body === null || Array.isArray(body)) {
      throw new ApiError(400, 'PGRST102', 'Arguments are one JSON object');
    }
    return callProcedure(c, body as Record<string, unknown>);
  });
  app.get('/rpc/:name', (c) => callProcedure(c, Object.fromEntries(new URL(c.req.url).searchParams)));

  return app;
}
