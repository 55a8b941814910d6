import { expect, it } from 'vitest';
import { generateId } from './ids';

it('generateId puts the prefix before a fresh random UUID', () => {
  const a = generateId('track');
  const b = generateId('track');
  expect(a).toMatch(/^track-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  expect(a).not.toBe(b);
});
