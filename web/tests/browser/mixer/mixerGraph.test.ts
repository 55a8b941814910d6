// The mixer's routing as sound, in Chromium: each case renders tracks through `renderMix` (the same
// MixerGraph the studio plays live) and reads the channels.
import { describe, expect, it } from 'vitest';
import type { ChainInsert } from '../../../audio/chains/types';
import { renderMix } from '../../../audio/mixer/offlineMix';
import type { MixerTrack } from '../../../audio/mixer/types';

const RATE = 48000;
const FRAMES = 9600;

function track(id: string, fields: Partial<MixerTrack> = {}): MixerTrack {
  return { id, name: id, type: 'audio', volume: 1, pan: 0, muted: false, solo: false, effects: [], ...fields };
}

function buffer(samples: Float32Array): AudioBuffer {
  const out = new AudioBuffer({ numberOfChannels: 1, length: samples.length, sampleRate: RATE });
  out.copyToChannel(samples as Float32Array<ArrayBuffer>, 0);
  return out;
}

function impulseAt(frame: number, amplitude = 0.25): AudioBuffer {
  const samples = new Float32Array(FRAMES);
  samples[frame] = amplitude;
  return buffer(samples);
}

function sine(amplitude = 0.25): AudioBuffer {
  return buffer(Float32Array.from({ length: FRAMES }, (_, i) => amplitude * Math.sin((2 * Math.PI * 440 * i) / RATE)));
}

/** An insert standing for a plug-in that delays its audio by exactly the latency it reports. */
const latentInsert = (samples: number): ChainInsert & { latencySamples: number } => ({
  id: `latent-${samples}`,
  type: 'latent',
  enabled: true,
  parameters: {},
  latencySamples: samples,
});
const delayBuilder = (insert: ChainInsert, audio: BaseAudioContext) =>
  new DelayNode(audio, {
    maxDelayTime: 1,
    delayTime: ((insert as ChainInsert & { latencySamples?: number }).latencySamples ?? 0) / RATE,
  });

async function mix(tracks: MixerTrack[], sources: Record<string, AudioBuffer>) {
  const { buffer: out } = await renderMix({
    tracks,
    master: { volume: 1, effects: [] },
    sources: new Map(Object.entries(sources)),
    sampleRate: RATE,
    frames: FRAMES,
    build: delayBuilder,
  });
  return [out.getChannelData(0), out.getChannelData(1)] as const;
}

const firstSound = (channel: Float32Array) => channel.findIndex((v) => Math.abs(v) > 1e-4);
const peak = (channel: Float32Array) => channel.reduce((m, v) => Math.max(m, Math.abs(v)), 0);

describe('the mixer graph', () => {
  it('latencies 512 and 256 on one track delay the others by 768 samples', async () => {
    const late = track('late', { pan: -1, effects: [latentInsert(512), latentInsert(256)] });
    const dry = track('dry', { pan: 1 });
    const [left, right] = await mix([late, dry], { late: impulseAt(100), dry: impulseAt(100) });
    const [, alone] = await mix([dry], { dry: impulseAt(100) });
    expect(firstSound(left)).toBeGreaterThan(0);
    expect(firstSound(right)).toBe(firstSound(left));
    expect(firstSound(right) - firstSound(alone)).toBe(768);
  });

  it.each([
    [
      'solo of a bus-fed track keeps its bus; the other track goes quiet',
      [track('a', { pan: -1, solo: true, groupId: 'bus' }), track('b', { pan: 1 }), track('bus', { type: 'bus' })],
      [true, false],
    ],
    [
      'solo and mute together: mute wins',
      [track('a', { pan: -1, solo: true, muted: true }), track('b', { pan: 1 })],
      [false, false],
    ],
    [
      'a pre-fader send plays with the fader down; a post-fader one does not',
      [
        track('a', {
          pan: -1,
          volume: 0,
          sendRouting: [{ targetTrackId: 'fx', amount: 1, preFader: true }],
          groupId: 'none',
        }),
        track('b', { pan: 1, volume: 0, sendRouting: [{ targetTrackId: 'fx2', amount: 1, preFader: false }] }),
        track('fx', { type: 'bus', pan: -1 }),
        track('fx2', { type: 'bus', pan: 1 }),
      ],
      [true, false],
    ],
  ] as const)('%s', async (_, tracks, [leftHeard, rightHeard]) => {
    const [left, right] = await mix([...tracks], { a: sine(), b: sine() });
    expect(peak(left) > 0.01).toBe(leftHeard);
    expect(peak(right) > 0.01).toBe(rightHeard);
  });

  it('a VCA move scales its members: a VCA at 0.5 halves the member, not the others', async () => {
    const tracks = [track('a', { pan: -1, vcaGroupId: 'v' }), track('b', { pan: 1 })];
    const [left0, right0] = await mix([...tracks, track('v', { type: 'vca', volume: 1 })], { a: sine(), b: sine() });
    const [left1, right1] = await mix([...tracks, track('v', { type: 'vca', volume: 0.5 })], { a: sine(), b: sine() });
    expect(peak(left1) / peak(left0)).toBeCloseTo(0.5, 2);
    expect(peak(right1) / peak(right0)).toBeCloseTo(1, 3);
  });

  it('non-finite stored levels never reach the audio: the output stays finite', async () => {
    const [left, right] = await mix(
      [track('a', { volume: Number.NaN, pan: Number.NaN, trim: Number.POSITIVE_INFINITY })],
      {
        a: sine(),
      },
    );
    expect([...left, ...right].every(Number.isFinite)).toBe(true);
  });
});
