import { describe, expect, it } from 'vitest';
import { initialView, viewStorageKey } from './studioViews';

const storage = (values: Record<string, string>) => ({ getItem: (key: string) => values[key] ?? null });

describe('initialView', () => {
  it.each([
    ['mixer', {}, 'mixer'],
    ['mixer', { qv_studio_view_p1: 'session' }, 'mixer'],
    [null, { qv_studio_view_p1: 'session' }, 'session'],
    ['nonsense', { qv_studio_view_p1: 'fx' }, 'fx'],
    [null, { qv_studio_view_p1: 'nonsense' }, 'arrangement'],
    [null, { qv_studio_view_p2: 'fx' }, 'arrangement'],
  ])('address %s with %j opens %s', (address, stored, view) => {
    expect(initialView(address, 'p1', storage(stored))).toBe(view);
  });

  it('falls back to the arrangement when storage fails', () => {
    const broken = {
      getItem: () => {
        throw new Error('denied');
      },
    };
    expect(initialView(null, 'p1', broken)).toBe('arrangement');
  });

  it('keys the stored view by project', () => {
    expect(viewStorageKey('studio-project-1')).toBe('qv_studio_view_studio-project-1');
  });
});
