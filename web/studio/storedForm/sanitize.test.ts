import { describe, expect, it } from 'vitest';
import { sanitizeValue } from './sanitize';

describe('sanitizeValue', () => {
  it.each([
    ['NaN', Number.NaN, 0],
    ['Infinity', Number.POSITIVE_INFINITY, 0],
    ['-Infinity', Number.NEGATIVE_INFINITY, 0],
    ['a finite number', -2.5, -2.5],
    ['a big integer', 12n, 12],
    ['a date', new Date('2026-01-02T03:04:05.000Z'), '2026-01-02T03:04:05.000Z'],
    ['an invalid date', new Date('not a date'), null],
    ['null', null, null],
    ['a string', 'x', 'x'],
    ['a function at the top', () => 1, null],
  ])('copies %s', (_name, input, expected) => {
    expect(sanitizeValue(input)).toEqual(expected);
  });

  it('drops keys whose values cannot be stored, and such elements from lists', () => {
    const input = { keep: 1, gone: undefined, fn: () => 0, sym: Symbol('s'), list: [1, undefined, 2, () => 3] };
    expect(sanitizeValue(input)).toStrictEqual({ keep: 1, list: [1, 2] });
  });

  it('drops a value already on the current path, but copies a value shared by two branches', () => {
    const shared = { v: 1 };
    const cyclic: Record<string, unknown> = { name: 'root', a: shared, b: shared };
    cyclic.self = cyclic;
    const list: unknown[] = [1];
    list.push(list);
    cyclic.list = list;
    expect(sanitizeValue(cyclic)).toStrictEqual({ name: 'root', a: { v: 1 }, b: { v: 1 }, list: [1] });
  });

  it('keeps "__proto__" as an ordinary own field and leaves the prototype alone', () => {
    const input = JSON.parse('{"__proto__": {"polluted": true}, "a": 1}') as object;
    const out = sanitizeValue(input) as Record<string, unknown>;
    expect(Object.getPrototypeOf(out)).toBe(Object.prototype);
    expect((out as { polluted?: boolean }).polluted).toBeUndefined();
    expect(Object.prototype.hasOwnProperty.call(out, '__proto__')).toBe(true);
    expect(JSON.stringify(out)).toBe('{"__proto__":{"polluted":true},"a":1}');
  });

  it('drops audio nodes and audio contexts wherever they sit', () => {
    class FakeAudioNode {
      channelCount = 2;
    }
    class FakeAudioContext {
      sampleRate = 48000;
    }
    const scope = globalThis as Record<string, unknown>;
    scope.AudioNode = FakeAudioNode;
    scope.BaseAudioContext = FakeAudioContext;
    try {
      const input = { tracks: [{ id: 't', node: new FakeAudioNode(), clips: [new FakeAudioContext(), { id: 'c' }] }] };
      expect(sanitizeValue(input)).toStrictEqual({ tracks: [{ id: 't', clips: [{ id: 'c' }] }] });
    } finally {
      delete scope.AudioNode;
      delete scope.BaseAudioContext;
    }
  });

  it('never changes its input', () => {
    const input = { n: Number.NaN, nested: { d: new Date(0) } };
    sanitizeValue(input);
    expect(Number.isNaN(input.n)).toBe(true);
    expect(input.nested.d).toBeInstanceOf(Date);
  });
});
