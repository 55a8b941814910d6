import { DEFAULT_DYNAMIC_BANDS, DYNAMIC_BAND_RANGES, EFFECT_PARAMS, type DynamicBand } from '../effectParams.ts';
import { biquad, chain, composite, gain, lfo, workletNode } from '../graph.ts';
import { readParams } from '../params.ts';
import { defineEffect } from './define.ts';

export const eq = defineEffect(EFFECT_PARAMS.eq, (audio, p) =>
  biquad(audio, 'peaking', p.frequency, { Q: p.q, gain: p.gain }),
);

const FILTER_TYPES: BiquadFilterType[] = ['lowpass', 'highpass', 'bandpass', 'notch'];

export const filter = defineEffect(EFFECT_PARAMS.filter, (audio, p) =>
  biquad(audio, FILTER_TYPES[Math.floor(p.type)]!, p.frequency, { Q: p.resonance }),
);

const AUTO_FILTER_TYPES: BiquadFilterType[] = ['lowpass', 'highpass', 'bandpass'];

export const autoFilter = defineEffect(EFFECT_PARAMS['auto-filter'], (audio, p, _insert, context) => {
  const f = p.frequency;
  const node = biquad(audio, AUTO_FILTER_TYPES[Math.round(p.type)]!, f, { Q: p.resonance });
  // The sweep never leaves 20 Hz..18 kHz.
  lfo(audio, context, p.rate, Math.max(0, Math.min(f * p.depth, f - 20, 18000 - f)), node.frequency);
  return node;
});

export const tiltEq = defineEffect(EFFECT_PARAMS['tilt-eq'], (audio, p) => {
  const low = biquad(audio, 'lowshelf', p.frequency, { gain: -p.tilt });
  return composite(low, chain(low, biquad(audio, 'highshelf', p.frequency, { gain: p.tilt })));
});

export const GRAPHIC_EQ_FREQUENCIES = [31, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000];

export const graphicEq = defineEffect(EFFECT_PARAMS['graphic-eq'], (audio, p) => {
  const bands = GRAPHIC_EQ_FREQUENCIES.map((frequency, i) =>
    biquad(audio, 'peaking', frequency, { Q: 1.4, gain: p[`band${i}` as keyof typeof p] }),
  );
  return composite(bands[0]!, chain(...bands));
});

/** The insert's bands read defensively, or the default four when it has none. */
export function readDynamicBands(stored: readonly unknown[] | undefined): DynamicBand[] {
  if (!stored || stored.length === 0) return DEFAULT_DYNAMIC_BANDS.map((band) => ({ ...band }));
  return stored.map((raw, i) => {
    const record = (raw && typeof raw === 'object' ? raw : {}) as Record<string, unknown>;
    return {
      id: typeof record.id === 'string' ? record.id : `band-${i}`,
      ...readParams(record, DYNAMIC_BAND_RANGES),
      mode: record.mode === 'boost' ? 'boost' : 'cut',
      enabled: record.enabled !== false,
    };
  });
}

export const dynamicEq = defineEffect(EFFECT_PARAMS['dynamic-eq'], (audio, p, insert) => {
  const input = gain(audio);
  const nodes: AudioNode[] = [];
  let point: AudioNode = input;
  for (const band of readDynamicBands(insert.dynamicBands)) {
    if (!band.enabled) continue;
    const split = gain(audio);
    const peaking = biquad(audio, 'peaking', band.frequency, { Q: band.q, gain: band.gainDb });
    const bandpass = biquad(audio, 'bandpass', band.frequency, { Q: band.q });
    point.connect(split);
    split.connect(peaking);
    split.connect(bandpass);
    nodes.push(split, peaking, bandpass);
    const detector = workletNode(
      audio,
      insert.type,
      'dyneq-detector-processor',
      {
        threshold: band.thresholdDb,
        ratio: band.ratio,
        attack: band.attack,
        release: band.release,
        mode: band.mode === 'cut' ? 1 : -1,
        staticGain: band.gainDb,
      },
      { outputChannelCount: [1], channelCount: 1, channelCountMode: 'explicit' },
    );
    if (detector) {
      // The detector writes the band's whole gain in dB, static part included.
      peaking.gain.value = 0;
      bandpass.connect(detector).connect(peaking.gain);
      nodes.push(detector);
    } else {
      console.warn('dynamic-eq: detector worklet unavailable, band is static');
    }
    point = peaking;
  }
  const output = gain(audio);
  if (p.mix >= 1) {
    point.connect(output);
  } else {
    chain(point, gain(audio, p.mix), output);
    chain(input, gain(audio, 1 - p.mix), output);
  }
  return composite(input, output, () => nodes.forEach((node) => node.disconnect()));
});
