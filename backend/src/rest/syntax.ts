/**
 * The syntax tree of a table request's query string. Parsing checks only the shape; names are
 * checked against the catalog when the tree is compiled to SQL.
 */

export interface JsonStep {
  /** `->` keeps JSON, `->>` yields text. */
  arrow: '->' | '->>';
  key: string;
}

export interface FieldPath {
  column: string;
  json: JsonStep[];
}

export const OPERATORS = [
  'eq',
  'neq',
  'gt',
  'gte',
  'lt',
  'lte',
  'like',
  'ilike',
  'match',
  'imatch',
  'is',
  'isdistinct',
  'in',
  'cs',
  'cd',
  'ov',
] as const;
export type Operator = (typeof OPERATORS)[number];

export type Condition = {
  kind: 'condition';
  negated: boolean;
  field: FieldPath;
  operator: Operator;
  /** The raw value; a list for `in`. */
  value: string | string[];
};

export type Group = { kind: 'group'; negated: boolean; mode: 'and' | 'or'; items: Filter[] };

export type Filter = Condition | Group;

export type SelectItem =
  | { kind: 'star' }
  | { kind: 'field'; field: FieldPath; alias?: string }
  | { kind: 'embed'; relation: string; alias?: string; inner: boolean; items: SelectItem[] };

export interface OrderTerm {
  field: FieldPath;
  descending: boolean;
  nulls?: 'first' | 'last';
}

export interface ReadQuery {
  select: SelectItem[];
  filters: Filter[];
  order: OrderTerm[];
  limit?: number;
  offset?: number;
}

/** A malformed query string: answered as 400 with the code the client library knows. */
export class QuerySyntaxError extends Error {
  constructor(
    message: string,
    readonly details: string | null = null,
  ) {
    super(message);
  }
}

const IDENTIFIER = /^[A-Za-z_][A-Za-z0-9_]*$/;

/**
 * How deep logic trees and embeds may nest. Parsing is recursive and rescans each level, so without a
 * limit a query string of a few kilobytes of parentheses would exhaust the stack or take seconds.
 */
export const MAX_NESTING = 32;

function checkNesting(depth: number, message: string): void {
  if (depth > MAX_NESTING) throw new QuerySyntaxError(message, `Nested more than ${MAX_NESTING} levels deep`);
}

export function parseFieldPath(text: string): FieldPath {
  const trimmed = text.trim();
  const match = /^([A-Za-z_][A-Za-z0-9_]*)(.*)$/.exec(trimmed);
  if (!match) throw new QuerySyntaxError(`"failed to parse field" (${text})`, `Unexpected field name: ${text}`);
  const column = match[1] as string;
  let rest = match[2] as string;
  const json: JsonStep[] = [];
  while (rest.length > 0) {
    const step = /^(->>|->)([^>-]+|-?\d+)/.exec(rest);
    if (!step)
      throw new QuerySyntaxError(`"failed to parse field" (${text})`, `Unexpected text after ${column}: ${rest}`);
    json.push({ arrow: step[1] as '->' | '->>', key: unquote(step[2] as string) });
    rest = rest.slice((step[0] as string).length);
  }
  return { column, json };
}

/** Splits at top-level commas, honouring parentheses, braces and double-quoted parts. */
export function splitTopLevel(text: string): string[] {
  const parts: string[] = [];
  let depth = 0;
  let quoted = false;
  let start = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quoted) {
      if (c === '\\') i++;
      else if (c === '"') quoted = false;
      continue;
    }
    if (c === '"') quoted = true;
    else if (c === '(' || c === '{') depth++;
    else if (c === ')' || c === '}') {
      depth--;
      if (depth < 0) throw new QuerySyntaxError('"failed to parse logic tree"', `Unbalanced parentheses in: ${text}`);
    } else if (c === ',' && depth === 0) {
      parts.push(text.slice(start, i));
      start = i + 1;
    }
  }
  if (quoted || depth !== 0)
    throw new QuerySyntaxError('"failed to parse logic tree"', `Unbalanced quotes or parentheses in: ${text}`);
  parts.push(text.slice(start));
  return parts;
}

function unquote(text: string): string {
  if (text.length >= 2 && text.startsWith('"') && text.endsWith('"')) {
    return text.slice(1, -1).replace(/\\(.)/g, '$1');
  }
  return text;
}

/** Parses "op.value" or "not.op.value" for one field. */
export function parseCondition(field: FieldPath, expression: string, inLogicTree = false): Condition {
  let negated = false;
  let rest = expression;
  if (rest.startsWith('not.')) {
    negated = true;
    rest = rest.slice(4);
  }
  const dot = rest.indexOf('.');
  if (dot < 0)
    throw new QuerySyntaxError(
      `"failed to parse filter (${expression})"`,
      'Expected an operator and a value, like eq.1',
    );
  const operator = rest.slice(0, dot);
  if (!(OPERATORS as readonly string[]).includes(operator)) {
    throw new QuerySyntaxError(`"failed to parse filter (${expression})"`, `Unknown operator: ${operator}`);
  }
  const raw = rest.slice(dot + 1);
  if (operator === 'in') {
    if (!raw.startsWith('(') || !raw.endsWith(')')) {
      throw new QuerySyntaxError(
        `"failed to parse filter (${expression})"`,
        'A list is written in parentheses: in.(a,b)',
      );
    }
    const inner = raw.slice(1, -1);
    const items = inner.trim() === '' ? [] : splitTopLevel(inner).map((v) => unquote(v.trim()));
    return { kind: 'condition', negated, field, operator, value: items };
  }
  if (operator === 'is' && !['null', 'not_null', 'true', 'false', 'unknown'].includes(raw.toLowerCase())) {
    throw new QuerySyntaxError(
      `"failed to parse filter (${expression})"`,
      'is. takes null, not_null, true, false or unknown',
    );
  }
  const value = inLogicTree ? unquote(raw) : raw;
  return { kind: 'condition', negated, field, operator: operator as Operator, value };
}

/** Parses the value of an `or=`/`and=` parameter, or a nested `and(…)`/`or(…)`. */
export function parseLogicTree(mode: 'and' | 'or', negated: boolean, text: string, depth = 1): Group {
  checkNesting(depth, '"failed to parse logic tree"');
  if (!text.startsWith('(') || !text.endsWith(')')) {
    throw new QuerySyntaxError('"failed to parse logic tree"', `Expected a parenthesised list, got: ${text}`);
  }
  const items = splitTopLevel(text.slice(1, -1)).map((part): Filter => {
    const item = part.trim();
    const nested = /^(not\.)?(and|or)(\(.*\))$/s.exec(item);
    if (nested) return parseLogicTree(nested[2] as 'and' | 'or', Boolean(nested[1]), nested[3] as string, depth + 1);
    const dot = item.indexOf('.');
    if (dot < 0)
      throw new QuerySyntaxError('"failed to parse logic tree"', `Expected field.operator.value, got: ${item}`);
    return parseCondition(parseFieldPath(item.slice(0, dot)), item.slice(dot + 1), true);
  });
  return { kind: 'group', negated, mode, items };
}

export function parseSelect(text: string, depth = 1): SelectItem[] {
  checkNesting(depth, `"failed to parse select parameter (${text})"`);
  if (text.trim() === '') return [{ kind: 'star' }];
  return splitTopLevel(text).map((part): SelectItem => {
    const item = part.trim();
    if (item === '*') return { kind: 'star' };
    const embed = /^(?:([A-Za-z_][A-Za-z0-9_]*):)?([A-Za-z_][A-Za-z0-9_]*)(!inner)?\((.*)\)$/s.exec(item);
    if (embed) {
      return {
        kind: 'embed',
        alias: embed[1],
        relation: embed[2] as string,
        inner: Boolean(embed[3]),
        items: parseSelect(embed[4] as string, depth + 1),
      };
    }
    const aliased = /^([A-Za-z_][A-Za-z0-9_]*):(?!:)(.+)$/.exec(item);
    if (aliased) return { kind: 'field', alias: aliased[1], field: parseFieldPath(aliased[2] as string) };
    if (item.includes('::'))
      throw new QuerySyntaxError(`"failed to parse select parameter (${text})"`, 'Casts are not supported');
    return { kind: 'field', field: parseFieldPath(item) };
  });
}

export function parseOrder(text: string): OrderTerm[] {
  return splitTopLevel(text).map((part) => {
    const pieces = part.trim().split('.');
    const modifiers: string[] = [];
    while (
      pieces.length > 1 &&
      ['asc', 'desc', 'nullsfirst', 'nullslast'].includes(pieces[pieces.length - 1] as string)
    ) {
      modifiers.unshift(pieces.pop() as string);
    }
    const term: OrderTerm = { field: parseFieldPath(pieces.join('.')), descending: modifiers.includes('desc') };
    if (modifiers.includes('nullsfirst')) term.nulls = 'first';
    if (modifiers.includes('nullslast')) term.nulls = 'last';
    return term;
  });
}

function parseCount(name: string, text: string): number {
  if (!/^\d{1,9}$/.test(text))
    throw new QuerySyntaxError(`"failed to parse ${name} parameter (${text})"`, `${name} must be a whole number`);
  return Number(text);
}

/** Parameters that are not filters. */
const RESERVED = new Set([
  'select',
  'order',
  'limit',
  'offset',
  'on_conflict',
  'columns',
  'or',
  'and',
  'not.or',
  'not.and',
]);

/** Reads the query string of a table request into its syntax tree. */
export function parseReadQuery(params: URLSearchParams): ReadQuery {
  const query: ReadQuery = {
    select: parseSelect(params.get('select') ?? '*'),
    filters: [],
    order: params.has('order') ? parseOrder(params.get('order') as string) : [],
  };
  if (params.has('limit')) query.limit = parseCount('limit', params.get('limit') as string);
  if (params.has('offset')) query.offset = parseCount('offset', params.get('offset') as string);
  for (const [key, value] of params) {
    if (key === 'or' || key === 'and') query.filters.push(parseLogicTree(key, false, value));
    else if (key === 'not.or' || key === 'not.and')
      query.filters.push(parseLogicTree(key.slice(4) as 'and' | 'or', true, value));
    else if (!RESERVED.has(key)) {
      if (!IDENTIFIER.test(key.split('->')[0] ?? '')) {
        throw new QuerySyntaxError(`"failed to parse filter (${key})"`, `Unexpected parameter: ${key}`);
      }
      query.filters.push(parseCondition(parseFieldPath(key), value));
    }
  }
  return query;
}

/** Parses `columns=` of an insert: a comma-separated list, optionally double-quoted names. */
export function parseColumnList(text: string): string[] {
  return splitTopLevel(text).map((c) => {
    const name = unquote(c.trim());
    if (!IDENTIFIER.test(name))
      throw new QuerySyntaxError(`"failed to parse columns parameter (${text})"`, `Unexpected column: ${name}`);
    return name;
  });
}

export function isIdentifier(text: string): boolean {
  return IDENTIFIER.test(text);
}
