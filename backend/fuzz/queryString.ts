/**
 * Fuzz target for a table request's query string: parsed as the table routes parse it, then compiled
 * to SQL against a small catalog shaped like ours. The contract, checked on every input that fits in a
 * request:
 * - parsing fails only with a QuerySyntaxError, compiling only with an ApiError (both answered as 4xx);
 * - user text reaches the SQL only as `$n` parameters: the statement holds no string literal of the
 *   input's, every quoted name is a catalog name, one of the compiler's own aliases or an output name
 *   the query chose (quoted, with its quotes doubled), and the text between them is the compiler's own
 *   vocabulary.
 * A broken contract throws a FuzzFailure naming what broke.
 */
import { ApiError } from '../src/http/errors.js';
import { Catalog, type Column, type ForeignKey, type Table } from '../src/db/catalog.js';
import { compileRead, findTable } from '../src/rest/compile.js';
import {
  QuerySyntaxError,
  parseReadQuery,
  type FieldPath,
  type Filter,
  type ReadQuery,
  type SelectItem,
} from '../src/rest/syntax.js';

export class FuzzFailure extends Error {}

function table(name: string, columns: Record<string, string>, foreignKeys: ForeignKey[] = []): Table {
  const map = new Map<string, Column>(
    Object.entries(columns).map(([column, type]) => [column, { name: column, type }]),
  );
  return { name, columns: map, primaryKey: ['id'], foreignKeys };
}

/** Text, number, array, JSON and key columns, and relations both ways for embedding. */
export const FUZZ_CATALOG = new Catalog(
  new Map(
    [
      table('sounds', {
        id: 'uuid',
        title: 'text',
        bpm: 'int4',
        tags: '_text',
        metadata: 'jsonb',
        created_by: 'uuid',
        created_at: 'timestamptz',
      }),
      table('user_sound_likes', { id: 'uuid', sound_id: 'uuid', user_id: 'uuid' }, [
        { columns: ['sound_id'], references: 'sounds', referencedColumns: ['id'] },
      ]),
      table('projects', { id: 'uuid', name: 'text', tracks: 'jsonb', settings: 'jsonb', version: 'int4' }),
      table('project_versions', { id: 'uuid', project_id: 'uuid', snapshot_data: 'jsonb', created_at: 'timestamptz' }, [
        { columns: ['project_id'], references: 'projects', referencedColumns: ['id'] },
      ]),
    ].map((t) => [t.name, t]),
  ),
  new Map(),
);

/** The compiler's own words, operators and punctuation: anything else between quotes is leaked text. */
const VOCABULARY = new Set(
  (
    'select as total body coalesce json_agg from where and or not order by asc desc nulls first last limit offset ' +
    'count null bigint json row_to_json true false is distinct in like ilike unknown exists public int text'
  ).split(' '),
);
const BARE_TOKEN = /\$\d+|[A-Za-z_][A-Za-z_0-9]*|\d+|::|->>|->|<>|<=|>=|<@|@>|&&|~\*|[=<>~(),.*%]/y;
const INTERNAL_ALIAS = /^_[a-z]\d*$/;

/** The statement cut into single-quoted literals, double-quoted names and the text between them. */
function lex(sql: string): { literals: string[]; names: string[]; bare: string[] } {
  const out = { literals: [] as string[], names: [] as string[], bare: [] as string[] };
  let i = 0;
  let start = 0;
  while (i < sql.length) {
    const quote = sql[i];
    if (quote !== "'" && quote !== '"') {
      i++;
      continue;
    }
    out.bare.push(sql.slice(start, i));
    let j = i + 1;
    let value = '';
    for (;;) {
      if (j >= sql.length) throw new FuzzFailure(`unterminated ${quote} in the SQL: ${sql}`);
      if (sql[j] === quote) {
        if (sql[j + 1] === quote) {
          value += quote;
          j += 2;
          continue;
        }
        break;
      }
      value += sql[j];
      j++;
    }
    (quote === "'" ? out.literals : out.names).push(value);
    i = start = j + 1;
  }
  out.bare.push(sql.slice(start));
  return out;
}

function bareTokens(text: string): string[] {
  const tokens: string[] = [];
  let i = 0;
  while (i < text.length) {
    if (/\s/.test(text[i] as string)) {
      i++;
      continue;
    }
    BARE_TOKEN.lastIndex = i;
    const match = BARE_TOKEN.exec(text);
    if (!match) throw new FuzzFailure(`unexpected text in the SQL: ${JSON.stringify(text.slice(i, i + 40))}`);
    tokens.push(match[0]);
    i = BARE_TOKEN.lastIndex;
  }
  return tokens;
}

/** Output names the query chose: aliases, embed names and the last key of a JSON path. */
function outputNames(items: SelectItem[], names = new Set<string>()): Set<string> {
  for (const item of items) {
    if (item.kind === 'field') {
      const last = item.field.json[item.field.json.length - 1];
      names.add(item.alias ?? last?.key ?? item.field.column);
    } else if (item.kind === 'embed') {
      names.add(item.alias ?? item.relation);
      outputNames(item.items, names);
    }
  }
  return names;
}

/** A JSON path's keys as they travel: a key of digits is an array index, passed as a number. */
function pathKeys(field: FieldPath): string[] {
  return field.json.map((step) => (/^-?\d+$/.test(step.key) ? String(Number(step.key)) : step.key));
}

/** Every value and JSON key of the filters, the select list and the order: each must be a parameter. */
function userValues(query: ReadQuery): string[] {
  const values: string[] = [];
  const filters = (list: Filter[]) => {
    for (const filter of list) {
      if (filter.kind === 'group') filters(filter.items);
      else {
        values.push(...pathKeys(filter.field));
        if (filter.operator !== 'is') values.push(...(Array.isArray(filter.value) ? filter.value : [filter.value]));
      }
    }
  };
  const select = (items: SelectItem[]) => {
    for (const item of items) {
      if (item.kind === 'field') values.push(...pathKeys(item.field));
      else if (item.kind === 'embed') select(item.items);
    }
  };
  filters(query.filters);
  select(query.select);
  for (const term of query.order) values.push(...pathKeys(term.field));
  return values;
}

export function checkSql(sql: string, params: unknown[], query: ReadQuery, catalog: Catalog): void {
  const { literals, names, bare } = lex(sql);
  for (const literal of literals) {
    if (literal !== '[]') throw new FuzzFailure(`a string literal reached the SQL: '${literal}'`);
  }
  const chosen = outputNames(query.select);
  for (const name of names) {
    const known =
      catalog.tables.has(name) ||
      [...catalog.tables.values()].some((t) => t.columns.has(name)) ||
      INTERNAL_ALIAS.test(name) ||
      chosen.has(name);
    if (!known) throw new FuzzFailure(`an unknown quoted name reached the SQL: "${name}"`);
  }
  for (const token of bare.flatMap(bareTokens)) {
    if (/^[A-Za-z_]/.test(token) && !VOCABULARY.has(token) && !INTERNAL_ALIAS.test(token))
      throw new FuzzFailure(`a word outside the compiler's vocabulary reached the SQL: ${token}`);
  }
  const passed = new Set(params.map((p) => String(p)));
  for (const value of userValues(query)) {
    if (!passed.has(value) && !passed.has(value.replace(/\*/g, '%')))
      throw new FuzzFailure(`the value ${JSON.stringify(value)} is not among the parameters`);
  }
}

const TABLES = [...FUZZ_CATALOG.tables.keys()];

/** Node's HTTP server refuses a request head over 16 KB, so no longer query string reaches the parser. */
export const MAX_QUERY_LENGTH = 16 * 1024;

/** Runs one input against the contract; throws a FuzzFailure when it breaks. */
export function fuzzQueryString(input: string): void {
  if (input.length > MAX_QUERY_LENGTH) return;
  let query: ReadQuery;
  try {
    query = parseReadQuery(new URLSearchParams(input));
  } catch (error) {
    if (error instanceof QuerySyntaxError) return;
    throw new FuzzFailure(`parsing threw ${describe(error)}`, { cause: error });
  }
  // The input picks the table too, so embeds are tried from every side.
  const target = findTable(FUZZ_CATALOG, TABLES[input.length % TABLES.length] as string);
  for (const withCount of [false, true]) {
    let compiled: { sql: string; params: unknown[] };
    try {
      compiled = compileRead(FUZZ_CATALOG, target, query, withCount);
    } catch (error) {
      if (error instanceof ApiError && error.status >= 400 && error.status < 500) return;
      throw new FuzzFailure(`compiling threw ${describe(error)}`, { cause: error });
    }
    checkSql(compiled.sql, compiled.params, query, FUZZ_CATALOG);
  }
}

function describe(error: unknown): string {
  return error instanceof Error ? `${error.constructor.name}: ${error.message}` : String(error);
}

export default {
  run: fuzzQueryString,
  tokens: [
    '=',
    '&',
    '.',
    ',',
    '(',
    ')',
    '{',
    '}',
    '"',
    '\\',
    '->',
    '->>',
    ':',
    '!inner',
    '*',
    '%',
    'not.',
    'eq.',
    'in.(',
    'is.null',
    'like.',
    'select=',
    'order=',
    'limit=',
    'offset=',
    'or=(',
    'and(',
    'not.or=',
    '.desc',
    '.nullslast',
    'title',
    'metadata',
    'tags',
    'sounds',
    'user_sound_likes',
    'projects',
    'project_versions',
    "'",
    ';',
    '--',
    '\0',
  ],
  extension: 'txt',
};
