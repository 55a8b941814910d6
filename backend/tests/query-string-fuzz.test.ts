import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { FUZZ_CATALOG, FuzzFailure, checkSql, fuzzQueryString } from '../fuzz/queryString.js';
import { MAX_NESTING, QuerySyntaxError, parseReadQuery } from '../src/rest/syntax.js';

// The seed corpus and every input that ever broke the contract (crash-*), replayed on each run.
const corpus = fileURLToPath(new URL('../fuzz/corpus/query-string/', import.meta.url));

for (const name of readdirSync(corpus).sort()) {
  test(`query-string corpus: ${name} keeps the parse and compile contract`, () => {
    fuzzQueryString(readFileSync(corpus + name, 'utf8'));
  });
}

test('nesting thousands of levels deep is a syntax error, not a stack overflow or seconds of parsing', () => {
  const deep = (n: number) => ({
    tree: `or=(${'and('.repeat(n)}title.eq.1${')'.repeat(n)})`,
    embed: `select=${'sounds('.repeat(n)}id${')'.repeat(n)}`,
  });
  for (const query of Object.values(deep(5000))) {
    assert.throws(
      () => parseReadQuery(new URLSearchParams(query)),
      (error: unknown) =>
        error instanceof QuerySyntaxError && error.details === `Nested more than ${MAX_NESTING} levels deep`,
    );
  }
  // Up to the limit, nesting parses.
  for (const query of Object.values(deep(MAX_NESTING - 1))) assert.ok(parseReadQuery(new URLSearchParams(query)));
});

test('the contract check rejects SQL that carries the input instead of parameters', () => {
  const query = parseReadQuery(new URLSearchParams('select=id,label:title&title=eq.canary'));
  const sound = '"_r0"."title" as "label"';
  checkSql(`select ${sound} from public."sounds" as "_r0" where "_r0"."title" = $1`, ['canary'], query, FUZZ_CATALOG);
  const broken: [string, string, unknown[]][] = [
    ['a literal', `select "_r0"."id" from public."sounds" as "_r0" where "_r0"."title" = 'canary'`, ['canary']],
    ['bare text', `select "_r0"."id" from public."sounds" as "_r0" where "_r0"."title" = canary`, ['canary']],
    ['a quoted name', `select "_r0"."canary" from public."sounds" as "_r0" where "_r0"."title" = $1`, ['canary']],
    ['a missing parameter', `select "_r0"."id" from public."sounds" as "_r0" where "_r0"."title" = $1`, ['x']],
    ['an unterminated quote', `select "_r0"."id" from public."sounds`, ['canary']],
  ];
  for (const [what, sql, params] of broken)
    assert.throws(() => checkSql(sql, params, query, FUZZ_CATALOG), FuzzFailure, what);
});
