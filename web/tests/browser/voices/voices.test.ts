import { describe, expect, it } from 'vitest';
import { playDrum } from '../../../audio/voices/drumKit';
import { VOICE_PRESETS, type TonalVoice } from '../../../audio/voices/presets';
import { renderMidiClipOffline } from '../../../audio/voices/renderMidiClip';
import { startLiveVoice } from '../../../audio/voices/liveVoice';
import { playVoiceNote } from '../../../audio/voices/voiceNote';
import { rms } from '../effects/renderEffect';

const RATE = 48_000;
const at = (seconds: number, rate = RATE) => Math.round(seconds * rate);

async function renderNote(voice: string, seconds: number, duration: number, rate = RATE): Promise<Float32Array> {
  const audio = new OfflineAudioContext({ numberOfChannels: 1, length: at(seconds, rate), sampleRate: rate });
  playVoiceNote(audio, audio.destination, voice, 69, 1, 0, duration);
  return (await audio.startRendering()).getChannelData(0);
}

/** The frequency of the strongest partial within 40 Hz of A4, to a tenth of a hertz (Hann-windowed DFT). */
function strongestPartial(signal: Float32Array, rate: number): number {
  const n = signal.length;
  const windowed = signal.map((v, i) => v * Math.sin((Math.PI * i) / n) ** 2);
  const magnitude = (hz: number) => {
    let re = 0;
    let im = 0;
    const step = (2 * Math.PI * hz) / rate;
    windowed.forEach((v, i) => {
      re += v * Math.cos(step * i);
      im -= v * Math.sin(step * i);
    });
    return re * re + im * im;
  };
  const peakOf = (from: number, to: number, step: number) => {
    let best = from;
    for (let hz = from; hz <= to; hz += step) if (magnitude(hz) > magnitude(best)) best = hz;
    return best;
  };
  const coarse = peakOf(400, 480, 2);
  return peakOf(coarse - 2, coarse + 2, 0.1);
}

const TONAL = Object.keys(VOICE_PRESETS) as TonalVoice[];

describe('the voices in tune', () => {
  it.each(TONAL)('%s plays A4 at 440 Hz', async (voice) => {
    // Measured once the attack is over (the pad's takes 0.75 s), while the note holds or rings.
    const from = voice === 'pad' ? 0.8 : voice === 'guitar' || voice === 'pluck' ? 0.03 : 0.25;
    // A second of it: long enough to part the note from the detuned copies beside it.
    const output = await renderNote(voice, from + 1, 2);
    expect(Math.abs(strongestPartial(output.subarray(at(from)), RATE) - 440)).toBeLessThan(2);
  });
});

describe('envelopes', () => {
  const LOW_RATE = 16_000;
  const level = (signal: Float32Array, from: number, to: number) => rms(signal, at(from, LOW_RATE), at(to, LOW_RATE));

  it('holds a sustained voice at its sustain level, then releases it to silence', async () => {
    // The organ: no detuned copies (no beating) and no filter, so its level follows the envelope alone.
    const { attack, decay, sustain, release } = VOICE_PRESETS.organ.envelope;
    const output = await renderNote('organ', 2, 1, LOW_RATE);
    const peak = level(output, attack, attack + 0.005);
    expect(Math.abs(level(output, attack + decay + 0.1, 0.95) / peak - sustain)).toBeLessThan(0.03);
    expect(level(output, 1 + release / 2, 1 + release / 2 + 0.02) / peak).toBeLessThan(sustain / 10);
    expect(Math.max(...output.subarray(at(1 + release + 0.03, LOW_RATE)).map(Math.abs))).toBe(0);
  });

  it('lets a short piano note ring at least 0.55 s, and a held pad decay over its 2.2 s release', async () => {
    const piano = await renderNote('piano', 1.5, 0.1, LOW_RATE);
    expect(level(piano, 0.5, 0.55)).toBeGreaterThan(1e-4);
    // It ends where its decay reaches silence: 0.55 s of ring and 0.22 s of release after the attack.
    expect(Math.max(...piano.subarray(at(0.002 + 0.55 + 0.22 + 0.031, LOW_RATE)).map(Math.abs))).toBeLessThan(1e-6);
    const pad = await renderNote('pad', 7, 4, LOW_RATE);
    const held = level(pad, 3.8, 3.95);
    expect(level(pad, 5, 5.1) / held).toBeGreaterThan(1e-3);
    expect(level(pad, 5, 5.1) / held).toBeLessThan(0.1);
    expect(Math.max(...pad.subarray(at(6.24, LOW_RATE)).map(Math.abs))).toBe(0);
  });

  it('a live note sounds until released, then fades with the voice release', async () => {
    const audio = new OfflineAudioContext({ numberOfChannels: 1, length: at(2, LOW_RATE), sampleRate: LOW_RATE });
    const voice = startLiveVoice({
      ctx: audio,
      dest: audio.destination,
      instrument: 'organ',
      pitch: 69,
      velocity: 127,
      at: 0,
    });
    if (!voice) throw new Error('the note did not start');
    voice.release(1);
    expect(voice.silentAt).toBeCloseTo(1 + VOICE_PRESETS.organ.envelope.release + 0.02, 6);
    const output = (await audio.startRendering()).getChannelData(0);
    expect(level(output, 0.8, 0.95)).toBeGreaterThan(0.05);
    expect(Math.max(...output.subarray(at(1.1, LOW_RATE)).map(Math.abs))).toBe(0);
    expect(
      startLiveVoice({ ctx: audio, dest: audio.destination, instrument: 'organ', pitch: 60, velocity: 0, at: 0 }),
    ).toBeNull();
  });
});

describe('the drum kit', () => {
  /** A drum's energy below 200 Hz and above 5 kHz, from one render split through two filters. */
  async function bands(note: number): Promise<{ low: number; high: number }> {
    const audio = new OfflineAudioContext({ numberOfChannels: 2, length: at(0.4), sampleRate: RATE });
    const drum = new GainNode(audio);
    const merge = new ChannelMergerNode(audio, { numberOfInputs: 2 });
    drum.connect(new BiquadFilterNode(audio, { type: 'lowpass', frequency: 200 })).connect(merge, 0, 0);
    drum.connect(new BiquadFilterNode(audio, { type: 'highpass', frequency: 5000 })).connect(merge, 0, 1);
    merge.connect(audio.destination);
    playDrum(audio, drum, note, 1, 0);
    const output = await audio.startRendering();
    return { low: rms(output.getChannelData(0)), high: rms(output.getChannelData(1)) };
  }

  it.each<[string, number, 'low' | 'high']>([
    ['the kick (36) is low', 36, 'low'],
    ['the low tom (41) is low', 41, 'low'],
    ['the closed hi-hat (42) is high', 42, 'high'],
    ['the ride (51) is high', 51, 'high'],
  ])('%s', async (_name, note, side) => {
    const { low, high } = await bands(note);
    if (side === 'low') expect(low).toBeGreaterThan(10 * high);
    else expect(high).toBeGreaterThan(10 * low);
  });
});

describe('a clip rendered offline', () => {
  it('plays a four-note chord of drums and keys into a buffer with its tail', async () => {
    const chord = [60, 64, 67, 71].map((pitch) => ({ pitch, startTime: 0, duration: 1, velocity: 100 }));
    const buffer = await renderMidiClipOffline(chord, 'keys', {
      clipStartTime: 0,
      clipDuration: 2,
      secondsPerBeat: 0.5,
    });
    if (!buffer) throw new Error('nothing was rendered');
    expect(buffer.duration).toBeCloseTo(0.5 + VOICE_PRESETS.keys.envelope.release + 4, 2);
    expect(rms(buffer.getChannelData(0), 0, at(0.4))).toBeGreaterThan(0.05);
    expect(await renderMidiClipOffline([], 'keys', { clipStartTime: 0, clipDuration: 2 })).toBeNull();
  });
});
