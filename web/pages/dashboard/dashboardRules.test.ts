import { describe, expect, it } from 'vitest';
import {
  addTag,
  cleanProjectName,
  enteredDuration,
  filterProjects,
  offeredTags,
  settledBpm,
  sortProjects,
  totalMinutes,
  typedBpm,
  type ListedProject,
} from './dashboardRules';

const project = (name: string, fields: Partial<ListedProject> = {}): ListedProject => ({
  name,
  description: null,
  tags: [],
  seconds: 30,
  created_at: '2026-01-01T00:00:00Z',
  updated_at: '2026-01-01T00:00:00Z',
  ...fields,
});

describe('the new-project form', () => {
  it.each([
    ['abc', 120],
    ['', 120],
    ['500', 500],
    ['96.6', 97],
  ])('typing %j into BPM shows %s', (text, bpm) => expect(typedBpm(text)).toBe(bpm));

  it.each([
    [500, 300],
    [5, 20],
    [128, 128],
    [Number.NaN, 120],
  ])('leaving BPM at %s settles on %s', (bpm, settled) => expect(settledBpm(bpm)).toBe(settled));

  it.each([
    ['4', 10],
    ['12.6', 13],
    ['9999', 600],
    ['x', 45],
  ])('a duration of %j becomes %s', (text, seconds) => expect(enteredDuration(text, 45)).toBe(seconds));

  it('cleans names: controls gone, blanks collapsed, 80 characters, never an emoji cut in half', () => {
    expect(cleanProjectName('  ')).toBe('Untitled');
    expect(cleanProjectName('a\u0000b\u001fc\u007f  \t d ')).toBe('abc d');
    expect(cleanProjectName('x'.repeat(100))).toBe('x'.repeat(80));
    // A family emoji is seven code points (eleven UTF-16 units); at position 80 it stays whole.
    const family = '👨‍👩‍👧‍👦';
    const name = `${'y'.repeat(79)}${family}tail`;
    expect(cleanProjectName(name)).toBe(`${'y'.repeat(79)}${family}`);
    expect(cleanProjectName(`${'y'.repeat(80)}${family}`)).toBe('y'.repeat(80));
  });

  it('tags are trimmed and lower-cased, empty and repeated ones ignored', () => {
    expect(addTag([], ' Lo-Fi ')).toEqual(['lo-fi']);
    expect(addTag(['lo-fi'], 'LO-FI')).toEqual(['lo-fi']);
    expect(addTag(['a'], '   ')).toEqual(['a']);
  });
});

describe('the project list', () => {
  it('sorts names by the locale, so "alpha" comes before "Beta" and "track 2" before "track 10"', () => {
    const names = ['Beta', 'track 10', 'alpha', 'track 2'].map((name) => project(name));
    expect(sortProjects(names, 'name', 'asc').map((p) => p.name)).toEqual(['alpha', 'Beta', 'track 2', 'track 10']);
    expect(sortProjects(names, 'name', 'desc').map((p) => p.name)[0]).toBe('track 10');
  });

  it('sorts by change time newest first and by duration numerically', () => {
    const older = project('old', { updated_at: '2026-01-01T00:00:00Z', seconds: 100 });
    const newer = project('new', { updated_at: '2026-02-01T00:00:00Z', seconds: 9 });
    expect(sortProjects([older, newer], 'updated_at', 'desc').map((p) => p.name)).toEqual(['new', 'old']);
    expect(sortProjects([older, newer], 'duration', 'asc').map((p) => p.name)).toEqual(['new', 'old']);
  });

  it('searches name and description in any case and keeps projects with any selected tag', () => {
    const list = [
      project('Summer', { tags: ['pop'] }),
      project('Night', { description: 'A SUMMER night', tags: ['lofi', 'chill'] }),
      project('Other', { tags: ['rock'] }),
    ];
    expect(filterProjects(list, 'summer', []).map((p) => p.name)).toEqual(['Summer', 'Night']);
    expect(filterProjects(list, '', ['chill', 'rock']).map((p) => p.name)).toEqual(['Night', 'Other']);
    expect(filterProjects(list, 'summer', ['rock'])).toEqual([]);
    expect(offeredTags(list)).toEqual(['chill', 'lofi', 'pop', 'rock']);
  });

  it.each([
    [[59, 61], '2m'],
    [[30, 29], '0m'],
    [[], '0m'],
  ])('Total Duration of %j s is %s', (seconds, shown) =>
    expect(totalMinutes(seconds.map((s) => ({ seconds: s })))).toBe(shown),
  );
});
