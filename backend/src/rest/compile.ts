import { ApiError } from '../http/errors.js';
import type { Catalog, ForeignKey, Table } from '../db/catalog.js';
import type { Condition, FieldPath, Filter, OrderTerm, ReadQuery, SelectItem } from './syntax.js';

/** Collects parameter values while SQL text is built: user text only ever becomes a `$n`. */
export class Params {
  readonly values: unknown[] = [];

  add(value: unknown): string {
    this.values.push(value);
    return `$${this.values.length}`;
  }
}

/** Quotes a name already checked against the catalog. */
export function ident(name: string): string {
  return `"${name.replace(/"/g, '""')}"`;
}

export function tableRef(table: Table): string {
  return `public.${ident(table.name)}`;
}

export function findTable(catalog: Catalog, name: string): Table {
  const table = catalog.tables.get(name);
  if (!table) {
    throw new ApiError(404, 'PGRST205', `Could not find the table 'public.${name}' in the schema cache`);
  }
  return table;
}

export function checkColumn(table: Table, column: string): void {
  if (!table.columns.has(column)) {
    throw new ApiError(400, '42703', `column ${table.name}.${column} does not exist`);
  }
}

function fieldSql(table: Table, field: FieldPath, qualifier: string, params: Params): string {
  checkColumn(table, field.column);
  let sql = `${qualifier}.${ident(field.column)}`;
  for (const step of field.json) {
    const key = /^-?\d+$/.test(step.key) ? `${params.add(Number(step.key))}::int` : `${params.add(step.key)}::text`;
    sql = `(${sql}${step.arrow}${key})`;
  }
  return sql;
}

function isTextual(table: Table, field: FieldPath): boolean {
  if (field.json.length > 0) return field.json[field.json.length - 1]?.arrow === '->>';
  const type = table.columns.get(field.column)?.type;
  return type === 'text' || type === 'varchar' || type === 'bpchar' || type === 'citext';
}

const COMPARISONS: Record<string, string> = {
  eq: '=',
  neq: '<>',
  gt: '>',
  gte: '>=',
  lt: '<',
  lte: '<=',
  cs: '@>',
  cd: '<@',
  ov: '&&',
  match: '~',
  imatch: '~*',
};

function conditionSql(table: Table, condition: Condition, qualifier: string, params: Params): string {
  const field = fieldSql(table, condition.field, qualifier, params);
  const { operator, value } = condition;
  const single = (): string => {
    if (typeof value !== 'string') throw new ApiError(400, 'PGRST100', `"failed to parse filter (${operator})"`);
    return value;
  };
  let sql: string;
  switch (operator) {
    case 'in': {
      const items = value as string[];
      sql = items.length === 0 ? 'false' : `${field} in (${items.map((v) => params.add(v)).join(', ')})`;
      break;
    }
    case 'is': {
      const keyword = (
        { null: 'null', not_null: 'not null', true: 'true', false: 'false', unknown: 'unknown' } as const
      )[single().toLowerCase() as 'null'];
      sql = `${field} is ${keyword}`;
      break;
    }
    case 'isdistinct':
      sql = `${field} is distinct from ${params.add(single())}`;
      break;
    case 'like':
    case 'ilike': {
      // The client writes `*` for any run of characters so the pattern survives in a URL.
      const target = isTextual(table, condition.field) ? field : `${field}::text`;
      sql = `${target} ${operator} ${params.add(single().replace(/\*/g, '%'))}`;
      break;
    }
    case 'match':
    case 'imatch': {
      const target = isTextual(table, condition.field) ? field : `${field}::text`;
      sql = `${target} ${COMPARISONS[operator]} ${params.add(single())}`;
      break;
    }
    default:
      sql = `${field} ${COMPARISONS[operator]} ${params.add(single())}`;
  }
  return condition.negated ? `not (${sql})` : sql;
}

export function filterSql(table: Table, filters: Filter[], qualifier: string, params: Params): string {
  if (filters.length === 0) return 'true';
  return filters
    .map((filter): string => {
      if (filter.kind === 'condition') return conditionSql(table, filter, qualifier, params);
      const joined =
        filter.items.length === 0
          ? 'true'
          : filter.items.map((item) => `(${filterSql(table, [item], qualifier, params)})`).join(` ${filter.mode} `);
      return filter.negated ? `not (${joined})` : `(${joined})`;
    })
    .join(' and ');
}

export function orderSql(table: Table, order: OrderTerm[], qualifier: string, params: Params): string {
  if (order.length === 0) return '';
  const terms = order.map((term) => {
    let sql = `${fieldSql(table, term.field, qualifier, params)} ${term.descending ? 'desc' : 'asc'}`;
    if (term.nulls) sql += ` nulls ${term.nulls}`;
    return sql;
  });
  return ` order by ${terms.join(', ')}`;
}

function outputName(item: { field: FieldPath; alias?: string }): string {
  if (item.alias) return item.alias;
  const last = item.field.json[item.field.json.length - 1];
  return last ? last.key : item.field.column;
}

/** How `child` relates to `parent`: through a foreign key on either side. */
function relation(
  catalog: Catalog,
  parent: Table,
  childName: string,
): { child: Table; on: (p: string, c: string) => string; many: boolean } {
  const child = findTable(catalog, childName);
  const down = child.foreignKeys.filter((fk) => fk.references === parent.name);
  const up = parent.foreignKeys.filter((fk) => fk.references === child.name);
  const join = (from: string[], to: string[]) => (p: string, c: string, flip: boolean) =>
    from
      .map((col, i) =>
        flip
          ? `${c}.${ident(col)} = ${p}.${ident(to[i] as string)}`
          : `${p}.${ident(col)} = ${c}.${ident(to[i] as string)}`,
      )
      .join(' and ');
  if (down.length + up.length !== 1) {
    throw new ApiError(
      400,
      down.length + up.length === 0 ? 'PGRST200' : 'PGRST201',
      `Could not find a single relationship between '${parent.name}' and '${childName}' in the schema cache`,
    );
  }
  if (down[0]) {
    const fk = down[0];
    const on = join(fk.columns, fk.referencedColumns);
    return { child, many: true, on: (p, c) => on(p, c, true) };
  }
  const fk = up[0] as ForeignKey;
  const on = join(fk.columns, fk.referencedColumns);
  return { child, many: false, on: (p, c) => on(p, c, false) };
}

/**
 * The select list over `source` (an alias of `table`'s rows), with embedded related rows as
 * JSON built by subqueries that run under the same policies.
 */
export function selectListSql(
  catalog: Catalog,
  table: Table,
  items: SelectItem[],
  source: string,
  params: Params,
  depth = 0,
): string {
  if (depth > 3) throw new ApiError(400, 'PGRST100', 'Embedding is limited to three levels');
  const parts = items.map((item): string => {
    switch (item.kind) {
      case 'star':
        return `${source}.*`;
      case 'field':
        return `${fieldSql(table, item.field, source, params)} as ${ident(outputName(item))}`;
      case 'embed': {
        const rel = relation(catalog, table, item.relation);
        const inner = ident(`_e${depth + 1}`);
        const list = selectListSql(catalog, rel.child, item.items, inner, params, depth + 1);
        const rows = `select ${list} from ${tableRef(rel.child)} as ${inner} where ${rel.on(source, inner)}`;
        const value = rel.many
          ? `(select coalesce(json_agg(_j), '[]'::json) from (${rows}) as _j)`
          : `(select row_to_json(_j) from (${rows} limit 1) as _j)`;
        return `${value} as ${ident(item.alias ?? item.relation)}`;
      }
    }
  });
  return parts.join(', ');
}

/** `!inner` embeds keep only parent rows that have related rows. */
export function innerEmbedSql(catalog: Catalog, table: Table, items: SelectItem[], source: string): string[] {
  return items.flatMap((item) => {
    if (item.kind !== 'embed' || !item.inner) return [];
    const rel = relation(catalog, table, item.relation);
    return [`exists (select 1 from ${tableRef(rel.child)} as _i where ${rel.on(source, '_i')})`];
  });
}

export interface CompiledRead {
  sql: string;
  params: unknown[];
}

/**
 * One statement answering a read: the total (when asked) and the page as a JSON array built
 * by the database, so types render exactly as the protocol expects.
 */
export function compileRead(catalog: Catalog, table: Table, query: ReadQuery, withCount: boolean): CompiledRead {
  const params = new Params();
  const source = ident('_r0');
  const where = [
    filterSql(table, query.filters, source, params),
    ...innerEmbedSql(catalog, table, query.select, source),
  ].join(' and ');
  const list = selectListSql(catalog, table, query.select, source, params);
  const order = orderSql(table, query.order, source, params);
  const limit = query.limit !== undefined ? ` limit ${params.add(query.limit)}` : '';
  const offset = query.offset ? ` offset ${params.add(query.offset)}` : '';
  const from = `${tableRef(table)} as ${source}`;
  const total = withCount ? `(select count(*) from ${from} where ${where})` : 'null::bigint';
  const sql =
    `select ${total} as total, ` +
    `coalesce((select json_agg(_p) from (select ${list} from ${from} where ${where}${order}${limit}${offset}) as _p), '[]'::json) as body`;
  return { sql, params: params.values };
}

/** Wraps a data-changing statement (`… returning *`) so its rows come back shaped by the select list. */
export function compileReturning(
  catalog: Catalog,
  table: Table,
  statement: string,
  select: SelectItem[],
  params: Params,
): string {
  const source = ident('_r0');
  const list = selectListSql(catalog, table, select, source, params);
  return `with _w as (${statement}) select count(*) as total, coalesce((select json_agg(_p) from (select ${list} from _w as ${source}) as _p), '[]'::json) as body from _w`;
}
