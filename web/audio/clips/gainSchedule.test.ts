import { describe, expect, it } from 'vitest';
import { effectiveFades } from './crossfades';
import { fadeInGain } from './fadeLaws';
import { FADE_SEGMENTS, planBreakpoints, planClipGain, planFade, type ParamStep } from './gainSchedule';
import type { ClipSound } from './types';

/** Value of a step list at time t, as an AudioParam would hold it. */
function valueAt(steps: readonly ParamStep[], t: number): number {
  let value = NaN;
  let time = -Infinity;
  for (const step of steps) {
    if (step.time > t) {
      if (step.kind === 'ramp') return value + ((step.value - value) * (t - time)) / (step.time - time);
      return value;
    }
    value = step.value;
    time = step.time;
  }
  return value;
}

const clip = (fields: Partial<ClipSound> = {}): ClipSound => ({
  id: 'c',
  startTime: 0,
  duration: 4,
  volume: 0.8,
  fadeIn: 0,
  fadeOut: 0,
  muted: false,
  ...fields,
});

describe('planFade', () => {
  it('is one ramp for "linear" and 24 ramps for every other shape', () => {
    expect(planFade('linear', 1, 2, 3, 'in')).toEqual([
      { kind: 'set', time: 2, value: 0 },
      { kind: 'ramp', time: 3, value: 1 },
    ]);
    const steps = planFade('s-curve', 0.5, 2, 3, 'out');
    expect(steps).toHaveLength(FADE_SEGMENTS + 1);
    expect(steps.slice(1).every((s) => s.kind === 'ramp')).toBe(true);
    steps.forEach((step, l) => {
      expect(step.time).toBeCloseTo(2 + l / FADE_SEGMENTS, 12);
      expect(step.value).toBeCloseTo(0.5 * fadeInGain('s-curve', 1 - l / FADE_SEGMENTS), 12);
    });
  });

  it('starting half-way into a 24-segment fade begins at the curve value there and reaches the peak at the end', () => {
    const steps = planFade('equal-power', 0.9, 10, 12, 'in', 0.5);
    expect(steps[0]).toEqual({ kind: 'set', time: 10, value: 0.9 * Math.sin(Math.PI / 4) });
    expect(steps.at(-1)?.time).toBe(12);
    expect(steps.at(-1)?.value).toBeCloseTo(0.9, 12);
    // Points in between follow the law over the remaining half.
    expect(valueAt(steps, 11)).toBeCloseTo(0.9 * Math.sin((0.75 * Math.PI) / 2), 3);
  });

  it.each([
    ['end before start', 3, 2],
    ['end equal to start', 2, 2],
    ['a non-finite time', NaN, 2],
  ])('plans nothing for %s', (_, start, end) => {
    expect(planFade('exponential', 1, start, end, 'in')).toEqual([]);
  });
});

describe('planClipGain', () => {
  const fadesOf = (c: ClipSound) => effectiveFades([c]).get(c.id)!;

  it('fades in, holds the clip gain and fades out', () => {
    const c = clip({ fadeIn: 1, fadeOut: 1, fadeOutShape: 'exponential' });
    const steps = planClipGain(c, fadesOf(c), 5, 5);
    expect(valueAt(steps, 5)).toBe(0);
    expect(valueAt(steps, 5.5)).toBeCloseTo(0.4, 9);
    expect(valueAt(steps, 7)).toBeCloseTo(0.8, 9);
    expect(valueAt(steps, 8.5)).toBeCloseTo(0.8 * 0.25, 3);
    expect(valueAt(steps, 9)).toBeCloseTo(0, 9);
  });

  it('enters a fade-out part-way when playback starts inside it', () => {
    const c = clip({ fadeOut: 2, fadeOutShape: 'equal-power' });
    const steps = planClipGain(c, fadesOf(c), 0, 3);
    expect(steps[0]).toMatchObject({ kind: 'set', time: 3 });
    expect(steps[0]?.value).toBeCloseTo(0.8 * Math.cos(Math.PI / 4), 12);
    expect(steps.at(-1)).toMatchObject({ time: 4, value: expect.closeTo(0, 12) });
  });

  it('an envelope replaces the fades and scales with the clip gain', () => {
    const c = clip({
      fadeIn: 1,
      gainEnvelope: [
        { time: 0, value: 0.5 },
        { time: 2, value: 1.5 },
      ],
    });
    const steps = planClipGain(c, fadesOf(c), 10, 10);
    expect(valueAt(steps, 10)).toBeCloseTo(0.4, 12);
    expect(valueAt(steps, 11)).toBeCloseTo(0.8, 12);
    expect(valueAt(steps, 13)).toBeCloseTo(1.2, 12);
  });
});

describe('planBreakpoints', () => {
  const points = [
    { time: 0, value: 1 },
    { time: 1, value: 0, curve: 'step' as const },
    { time: 2, value: 6 },
    { time: 3, value: 0.5 },
    { time: NaN, value: 1 },
  ];

  it('starts at the current value, steps after a "step" point, ramps otherwise and clamps to 0..4 × base', () => {
    expect(planBreakpoints(points, 0.5, 10, 10.5, 100)).toEqual([
      { kind: 'set', time: 10.5, value: 0.25 },
      { kind: 'ramp', time: 11, value: 0 },
      { kind: 'set', time: 12, value: 2 },
      { kind: 'ramp', time: 13, value: 0.25 },
    ]);
  });

  it('stops at the first point past `until`', () => {
    expect(planBreakpoints(points, 1, 10, 10, 11.5).map((s) => s.time)).toEqual([10, 11]);
  });
});
