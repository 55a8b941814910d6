import { describe, expect, it } from 'vitest';
import { effectiveFades, type EffectiveFades } from '../../../audio/clips/crossfades';
import { FADE_SHAPES, fadeInGain } from '../../../audio/clips/fadeLaws';
import { applySteps, FADE_SEGMENTS, planClipGain, planFade, type ParamStep } from '../../../audio/clips/gainSchedule';
import type { ClipSound } from '../../../audio/clips/types';

const SAMPLE_RATE = 8000;
/** 24 segments of 20 samples: every segment end falls on a sample. */
const FADE_FRAMES = FADE_SEGMENTS * 20;
const LEAD_FRAMES = 80;

/** Renders a constant 1 through a gain node driven by `plan(gain)`: the output is the gain itself. */
async function renderGain(frames: number, plan: (gain: AudioParam) => boolean): Promise<Float32Array> {
  const context = new OfflineAudioContext({ numberOfChannels: 1, length: frames, sampleRate: SAMPLE_RATE });
  const source = new ConstantSourceNode(context, { offset: 1 });
  const gain = new GainNode(context, { gain: 0 });
  expect(plan(gain.gain)).toBe(true);
  source.connect(gain).connect(context.destination);
  source.start();
  return (await context.startRendering()).getChannelData(0);
}

/** What the plan means at frame i: the law at each segment end, straight lines between. */
function expectedGain(shape: string, direction: 'in' | 'out', peak: number, s: number, i: number): number {
  const k = i - LEAD_FRAMES;
  const law = (x: number) => peak * fadeInGain(shape, direction === 'in' ? x : 1 - x);
  if (k < 0) return 0; // the node's own value until the plan's first step
  if (k === 0) return law(s);
  if (k >= FADE_FRAMES) return law(1);
  const fraction = k / FADE_FRAMES;
  if (shape === 'linear') return law(s + (1 - s) * fraction);
  const segments = fraction * FADE_SEGMENTS;
  const l = Math.floor(segments);
  const at = (n: number) => law(s + ((1 - s) * n) / FADE_SEGMENTS);
  return at(l) + (at(l + 1) - at(l)) * (segments - l);
}

function compare(rendered: Float32Array, expected: (i: number) => number, tolerance: number): void {
  for (let i = 0; i < rendered.length; i++) {
    const want = expected(i);
    if (Math.abs((rendered[i] as number) - want) > tolerance)
      throw new Error(`frame ${i}: rendered ${rendered[i]}, expected ${want}`);
  }
}

describe('fades rendered in Chromium', () => {
  const start = LEAD_FRAMES / SAMPLE_RATE;
  const end = (LEAD_FRAMES + FADE_FRAMES) / SAMPLE_RATE;
  const cases = FADE_SHAPES.flatMap((shape) =>
    (['in', 'out'] as const).flatMap((direction) => [0, 0.5].map((s) => [shape, direction, s] as const)),
  );

  it.each(cases)('%s fade-%s from fraction %s follows its formula sample by sample', async (shape, direction, s) => {
    const steps = planFade(shape, 0.8, start, end, direction, s);
    const rendered = await renderGain(LEAD_FRAMES + FADE_FRAMES + 40, (gain) => applySteps(gain, steps));
    compare(rendered, (i) => expectedGain(shape, direction, 0.8, s, i), 1e-4);
    // At every segment end the render is the law itself.
    for (let l = 0; l <= FADE_SEGMENTS; l++) {
      const x = s + ((1 - s) * l) / FADE_SEGMENTS;
      const law = 0.8 * fadeInGain(shape, direction === 'in' ? x : 1 - x);
      expect(Math.abs((rendered[LEAD_FRAMES + (l * FADE_FRAMES) / FADE_SEGMENTS] as number) - law)).toBeLessThan(1e-4);
    }
  });

  it('a parameter that refuses a call reports no success', () => {
    const context = new OfflineAudioContext({ numberOfChannels: 1, length: 10, sampleRate: SAMPLE_RATE });
    const gain = new GainNode(context);
    const bad: ParamStep[] = [{ kind: 'set', time: -1, value: 1 }];
    expect(applySteps(gain.gain, bad)).toBe(false);
  });
});

/** A seeded noise, so both clips carry the same, fully correlated signal. */
function noise(frames: number): Float32Array {
  let seed = 12345;
  return Float32Array.from({ length: frames }, () => {
    seed = (seed * 1103515245 + 12345) % 2 ** 31;
    return seed / 2 ** 30 - 1;
  });
}

describe('automatic crossfade rendered in Chromium', () => {
  it('two identical correlated clips crossfading equal-power never dip below unity and peak at √2', async () => {
    const seconds = 1.5;
    const frames = seconds * SAMPLE_RATE;
    const signal = noise(frames);
    const clip = (id: string, startTime: number): ClipSound => ({
      id,
      startTime,
      duration: 1,
      volume: 1,
      fadeIn: 0,
      fadeOut: 0,
      muted: false,
    });
    const clips = [clip('a', 0), clip('b', 0.5)];
    const fades = effectiveFades(clips);
    const context = new OfflineAudioContext({ numberOfChannels: 1, length: frames, sampleRate: SAMPLE_RATE });
    const buffer = context.createBuffer(1, frames, SAMPLE_RATE);
    buffer.copyToChannel(signal as Float32Array<ArrayBuffer>, 0);
    for (const c of clips) {
      // Each clip plays the same timeline-aligned audio, so the two are identical where they overlap.
      const source = new AudioBufferSourceNode(context, { buffer });
      const gain = new GainNode(context, { gain: 0 });
      expect(applySteps(gain.gain, planClipGain(c, fades.get(c.id) as EffectiveFades, c.startTime, c.startTime))).toBe(
        true,
      );
      source.connect(gain).connect(context.destination);
      source.start(c.startTime, c.startTime, c.duration);
    }
    const rendered = (await context.startRendering()).getChannelData(0);
    let lowest = Infinity;
    let highest = 0;
    for (let i = 0; i < frames; i++) {
      const x = signal[i] as number;
      if (Math.abs(x) < 0.05) continue;
      const envelope = (rendered[i] as number) / x;
      lowest = Math.min(lowest, envelope);
      highest = Math.max(highest, envelope);
    }
    // sin(πt/2) + cos(πt/2) lies in [1, √2]; 24-segment lines between points of it stay inside too.
    expect(lowest).toBeGreaterThan(1 - 1e-4);
    expect(highest).toBeLessThan(Math.SQRT2 + 1e-4);
    expect(highest).toBeGreaterThan(Math.SQRT2 - 1e-3);
  });
});
