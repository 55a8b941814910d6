import { describe, expect, it } from 'vitest';
import { fixture } from '../testing/fixtures';
import { probeAudioHeader, type AudioProbe } from './audioProbe';

function probe(name: string): AudioProbe | undefined {
  const bytes = fixture(name);
  return probeAudioHeader(bytes, bytes.length);
}

/** A canonical 16-bit WAV header with the given chunks between "fmt " and "data". */
function wav(options: {
  rate: number;
  channels: number;
  dataBytes: number;
  held: number;
  extra?: Uint8Array[];
}): Uint8Array {
  const extra = options.extra ?? [];
  const extraBytes = extra.reduce((sum, chunk) => sum + chunk.length, 0);
  const bytes = new Uint8Array(44 + extraBytes + options.held);
  const view = new DataView(bytes.buffer);
  const ascii = (at: number, id: string): void => [...id].forEach((c, i) => view.setUint8(at + i, c.charCodeAt(0)));
  ascii(0, 'RIFF');
  ascii(8, 'WAVE');
  ascii(12, 'fmt ');
  view.setUint32(16, 16, true);
  view.setUint16(22, options.channels, true);
  view.setUint32(24, options.rate, true);
  view.setUint32(28, options.rate * options.channels * 2, true);
  view.setUint16(34, 16, true);
  let at = 36;
  for (const chunk of extra) {
    bytes.set(chunk, at);
    at += chunk.length;
  }
  ascii(at, 'data');
  view.setUint32(at + 4, options.dataBytes, true);
  return bytes;
}

function chunk(id: string, body: Uint8Array): Uint8Array {
  const bytes = new Uint8Array(8 + body.length);
  [...id].forEach((c, i) => (bytes[i] = c.charCodeAt(0)));
  new DataView(bytes.buffer).setUint32(4, body.length, true);
  bytes.set(body, 8);
  return bytes;
}

describe('audio header probe', () => {
  it.each([
    ['tone.wav', { sampleRate: 48000, channels: 2, duration: 0.5, truncated: false }],
    ['tone.aifc', { sampleRate: 44100, channels: 1, duration: 0.25, truncated: false }],
    ['tone.aiff', { sampleRate: 22050, channels: 1, duration: 0.2, truncated: false }],
    ['rf64.wav', { sampleRate: 48000, channels: 1, duration: 0.5, truncated: false }],
    ['bwf.wav', { sampleRate: 48000, channels: 1, duration: 0.25, timelinePosition: 2, truncated: false }],
    ['tone-cut.wav', { sampleRate: 48000, channels: 2, duration: 0.25, truncated: true }],
  ])('reads %s as sox and ffmpeg wrote it', (name, expected) => {
    const found = probe(name);
    expect({ ...found, duration: Number(found?.duration.toFixed(6)) }).toEqual(expected);
  });

  it('takes an RF64 data size from its ds64 chunk rather than flagging the file truncated', () => {
    const bytes = fixture('rf64.wav');
    const data = new TextDecoder('latin1').decode(bytes.subarray(0, 200)).indexOf('data');
    expect(new DataView(bytes.buffer).getUint32(data + 4, true)).toBe(0xffffffff);
    expect(probeAudioHeader(bytes, bytes.length)?.truncated).toBe(false);
  });

  it('gives 5 s of a header claiming 10 s, marked truncated, and a bext reference of 96000 samples as 2 s', () => {
    const bext = new Uint8Array(346);
    new DataView(bext.buffer).setUint32(338, 96000, true);
    const acid = new Uint8Array(24);
    new DataView(acid.buffer).setFloat32(20, 128, true);
    const half = wav({
      rate: 48000,
      channels: 1,
      dataBytes: 960_000,
      held: 480_000,
      extra: [chunk('bext', bext), chunk('acid', acid)],
    });
    expect(probeAudioHeader(half, half.length)).toEqual({
      sampleRate: 48000,
      channels: 1,
      duration: 5,
      timelinePosition: 2,
      tempo: 128,
      truncated: true,
    });
  });

  it('reads only the head it is given, against the size of the whole file', () => {
    const whole = wav({ rate: 44100, channels: 2, dataBytes: 44100 * 4 * 60, held: 44100 * 4 * 60 });
    expect(probeAudioHeader(whole.subarray(0, 4096), whole.length)?.duration).toBe(60);
  });

  it.each([
    ['a short file', new Uint8Array(20)],
    ['text', new TextEncoder().encode('just some text that is long enough to be looked at')],
    ['a RIFF without fmt', wav({ rate: 0, channels: 0, dataBytes: 8, held: 8 })],
  ])('gives no result for %s', (_, bytes) => {
    expect(probeAudioHeader(bytes, bytes.length)).toBeUndefined();
  });
});
