import { describe, expect, it } from 'vitest';
import { pageRange, searchFilter } from './discoverFilters';

describe('search text in the or-filter', () => {
  it('is one quoted contains-pattern per searched column', () => {
    expect(searchFilter('kick')).toBe('title.ilike."*kick*",artist.ilike."*kick*",description.ilike."*kick*"');
  });

  it.each([
    ['', null],
    ['   ', null],
    ['Intro (Live), take 2', '"*Intro (Live), take 2*"'],
    ['100%', '"*100\\\\%*"'],
    ['snake_case', '"*snake\\\\_case*"'],
    ['say "hi"', '"*say \\"hi\\"*"'],
    ['back\\slash', '"*back\\\\\\\\slash*"'],
    ["it's", '"*it\'s*"'],
    ['a*b', '"*a_b*"'],
  ])('%j is matched literally as %s', (search, value) => {
    const filter = searchFilter(search);
    expect(filter).toBe(value && ['title', 'artist', 'description'].map((c) => `${c}.ilike.${value}`).join(','));
  });
});

it('pages are inclusive index ranges', () => {
  expect(pageRange(0)).toEqual([0, 23]);
  expect(pageRange(2, 10)).toEqual([20, 29]);
});
