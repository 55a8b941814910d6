import { describe, expect, it } from 'vitest';
import { externalLane, isNativeInsert } from './externalLanes.ts';

describe('external insert lanes', () => {
  it.each([
    ['clap', { lane: 'native' }],
    ['vst3', { lane: 'native' }],
    ['wam', { lane: 'web' }],
    ['au', { lane: 'none', reason: 'Audio Unit hosting is not built yet.' }],
    ['lv2', { lane: 'none', reason: 'Plugins of the format "lv2" cannot be loaded.' }],
  ])('%s → %j', (format, lane) => {
    expect(externalLane(format)).toEqual(lane);
  });

  it.each([
    ['clap', true],
    ['vst3', true],
    ['wam', false],
    ['au', false],
  ])('an external %s insert is rendered natively: %s', (format, native) => {
    const external = { uid: 'u', format, path: '/p', pluginId: 'id', name: 'Fx' };
    expect(isNativeInsert({ id: 'a', type: 'external', enabled: true, parameters: {}, external })).toBe(native);
    expect(isNativeInsert({ id: 'a', type: 'eq', enabled: true, parameters: {}, external })).toBe(false);
  });
});
