import { describe, expect, it } from 'vitest';
import { moveTo, removeAt, stepIndex } from './playerQueue';

const queue = (currentIndex: number) => ({ playlist: ['a', 'b', 'c', 'd'], currentIndex });

describe('removing from the queue', () => {
  it.each([
    // [current, removed, playlist after, current after, removed the current one]
    [1, 1, ['a', 'c', 'd'], 1, true],
    [3, 3, ['a', 'b', 'c'], 2, true],
    [2, 0, ['b', 'c', 'd'], 1, false],
    [1, 3, ['a', 'b', 'c'], 1, false],
  ])('current %s, removing %s', (current, removed, playlist, after, removedCurrent) => {
    expect(removeAt(queue(current), removed)).toEqual({ playlist, currentIndex: after, removedCurrent });
  });

  it('removing the only entry leaves nothing current', () => {
    expect(removeAt({ playlist: ['a'], currentIndex: 0 }, 0)).toEqual({
      playlist: [],
      currentIndex: -1,
      removedCurrent: true,
    });
  });
});

describe('moving in the queue', () => {
  it.each([
    // [current, from, to, playlist after, current after]
    [1, 1, 3, ['a', 'c', 'd', 'b'], 3],
    [2, 0, 3, ['b', 'c', 'd', 'a'], 1],
    [2, 0, 2, ['b', 'c', 'a', 'd'], 1],
    [1, 3, 0, ['d', 'a', 'b', 'c'], 2],
    [1, 3, 1, ['a', 'd', 'b', 'c'], 2],
    [1, 2, 3, ['a', 'b', 'd', 'c'], 1],
  ])('current %s, moving %s to %s', (current, from, to, playlist, after) => {
    const moved = moveTo(queue(current), from, to);
    expect(moved).toEqual({ playlist, currentIndex: after });
    // The entry that was current is still the current one.
    expect(moved.playlist[moved.currentIndex]).toBe(queue(current).playlist[current]);
  });
});

it.each([
  [4, 3, 1, 0],
  [4, 0, -1, 3],
  [4, 1, 1, 2],
  [0, 0, 1, -1],
])('stepping in %s entries from %s by %s gives %s', (length, index, step, result) =>
  expect(stepIndex(length, index, step)).toBe(result),
);
