import assert from 'node:assert/strict';
import { test } from 'node:test';
import { QuerySyntaxError, parseOrder, parseReadQuery, parseSelect } from '../src/rest/syntax.js';

const read = (query: string) => parseReadQuery(new URLSearchParams(query));

test('filters become conditions with the raw value kept as text', () => {
  const cases: [string, unknown][] = [
    ['title=eq.a.b.c', { negated: false, field: { column: 'title', json: [] }, operator: 'eq', value: 'a.b.c' }],
    ['bpm=not.gte.120', { negated: true, field: { column: 'bpm', json: [] }, operator: 'gte', value: '120' }],
    [
      'genre=in.(Rock,"Hip, Hop",)',
      { negated: false, field: { column: 'genre', json: [] }, operator: 'in', value: ['Rock', 'Hip, Hop', ''] },
    ],
    ['tags=cs.{a,b}', { negated: false, field: { column: 'tags', json: [] }, operator: 'cs', value: '{a,b}' }],
    [
      'metadata->>title=eq.x',
      {
        negated: false,
        field: { column: 'metadata', json: [{ arrow: '->>', key: 'title' }] },
        operator: 'eq',
        value: 'x',
      },
    ],
    [
      "title=eq.'; drop table x;--",
      { negated: false, field: { column: 'title', json: [] }, operator: 'eq', value: "'; drop table x;--" },
    ],
  ];
  for (const [query, expected] of cases) {
    const [filter] = read(query).filters;
    assert.deepEqual(filter, { kind: 'condition', ...(expected as object) }, query);
  }
});

test('or and and trees nest, with quoted values unquoted', () => {
  const [tree] = read('or=(a.eq.1,and(b.gt.2,c.not.is.null),d.eq."x,y")').filters;
  assert.deepEqual(tree, {
    kind: 'group',
    negated: false,
    mode: 'or',
    items: [
      { kind: 'condition', negated: false, field: { column: 'a', json: [] }, operator: 'eq', value: '1' },
      {
        kind: 'group',
        negated: false,
        mode: 'and',
        items: [
          { kind: 'condition', negated: false, field: { column: 'b', json: [] }, operator: 'gt', value: '2' },
          { kind: 'condition', negated: true, field: { column: 'c', json: [] }, operator: 'is', value: 'null' },
        ],
      },
      { kind: 'condition', negated: false, field: { column: 'd', json: [] }, operator: 'eq', value: 'x,y' },
    ],
  });
});

test('select lists: star, aliases, JSON paths and embeds', () => {
  assert.deepEqual(parseSelect('*, name:title, metadata->bpm, agent_messages!inner(role, content)'), [
    { kind: 'star' },
    { kind: 'field', alias: 'name', field: { column: 'title', json: [] } },
    { kind: 'field', field: { column: 'metadata', json: [{ arrow: '->', key: 'bpm' }] } },
    {
      kind: 'embed',
      alias: undefined,
      relation: 'agent_messages',
      inner: true,
      items: [
        { kind: 'field', field: { column: 'role', json: [] } },
        { kind: 'field', field: { column: 'content', json: [] } },
      ],
    },
  ]);
});

test('order terms', () => {
  assert.deepEqual(parseOrder('updated_at.desc.nullslast,title'), [
    { field: { column: 'updated_at', json: [] }, descending: true, nulls: 'last' },
    { field: { column: 'title', json: [] }, descending: false },
  ]);
});

test('malformed query strings are syntax errors, never passed on', () => {
  const bad = [
    'title=canary', // no operator
    'title=sql.1', // unknown operator
    'genre=in.Rock', // list without parentheses
    'title=is.maybe',
    'or=(a.eq.1',
    'or=a.eq.1',
    'select=title::text',
    'select=title")--',
    'limit=-1',
    'offset=1e3',
    'title;drop=eq.1',
    'order=(select 1)',
    'metadata->=eq.1',
  ];
  for (const query of bad) assert.throws(() => read(query), QuerySyntaxError, query);
});
