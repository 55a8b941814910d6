import { describe, expect, it } from 'vitest';
import { normalizeBundle, normalizeParam, normalizePlugin, normalizePorts, normalizeScanReply } from './pluginRecords';

const minimal = { format: 'clap', pluginId: 'com.example.gain', path: '/usr/lib/clap/gain.clap' };

describe('scan record', () => {
  it.each([
    ['an array', []],
    ['null', null],
    ['a text', 'bundles'],
    ['a number', 3],
  ])('is rejected when it is %s', (_, reply) => {
    expect(normalizeScanReply(reply)).toBeUndefined();
  });

  it('treats missing or wrong-typed lists as empty and keeps only strings', () => {
    expect(normalizeScanReply({ bundles: 'x', searched: ['/a', 4, null, '/b'] })).toEqual({
      bundles: [],
      searched: ['/a', '/b'],
    });
  });

  it('drops bundles that are not objects and keeps the others in order', () => {
    const reply = normalizeScanReply({ bundles: [1, { path: '/a.clap', ok: true }, [], { path: '/b.clap' }] });
    expect(reply?.bundles.map((bundle) => bundle.path)).toEqual(['/a.clap', '/b.clap']);
  });
});

describe('bundle', () => {
  it('applies defaults and reads booleans strictly', () => {
    expect(normalizeBundle({ format: 'lv2', ok: 'true', crashed: 1, error: 42 })).toEqual({
      path: '',
      format: 'clap',
      ok: false,
      crashed: false,
      plugins: [],
    });
    expect(normalizeBundle({ path: '/x.vst3', format: 'vst3', ok: true, crashed: true, error: 'boom' })).toEqual({
      path: '/x.vst3',
      format: 'vst3',
      ok: true,
      crashed: true,
      error: 'boom',
      plugins: [],
    });
  });

  it('drops plug-ins that fail normalisation', () => {
    const bundle = normalizeBundle({ plugins: [minimal, { ...minimal, pluginId: '' }, 'x'] });
    expect(bundle?.plugins).toHaveLength(1);
  });
});

describe('plug-in', () => {
  it.each([
    ['no format', { ...minimal, format: undefined }],
    ['an unknown format', { ...minimal, format: 'lv2' }],
    ['an empty pluginId', { ...minimal, pluginId: '  ' }],
    ['a numeric pluginId', { ...minimal, pluginId: 7 }],
    ['no path', { ...minimal, path: undefined }],
    ['an array', [minimal]],
  ])('is dropped with %s', (_, value) => {
    expect(normalizePlugin(value)).toBeUndefined();
  });

  it('without audioInputs gets 2 inputs and a 2-channel main port, and is an effect', () => {
    const plugin = normalizePlugin(minimal);
    expect(plugin).toEqual({
      uid: 'clap:/usr/lib/clap/gain.clap:com.example.gain',
      format: 'clap',
      path: '/usr/lib/clap/gain.clap',
      pluginId: 'com.example.gain',
      name: 'com.example.gain',
      vendor: 'Unknown',
      version: '',
      features: [],
      audioInputs: 2,
      audioOutputs: 2,
      inputPorts: [{ name: 'Main', channels: 2, isMain: true }],
      outputPorts: [{ name: 'Main', channels: 2, isMain: true }],
      isInstrument: false,
      latencySamples: 0,
      params: [],
    });
  });

  it.each([
    [{ audioInputs: 0 }, true],
    [{ audioInputs: 0, isInstrument: false }, false],
    [{ audioInputs: 2, isInstrument: true }, true],
    [{ audioInputs: 1, isInstrument: 'yes' }, false],
  ])('%o is an instrument: %s', (fields, expected) => {
    expect(normalizePlugin({ ...minimal, ...fields })?.isInstrument).toBe(expected);
  });

  it('has no input port when it has no audio inputs', () => {
    expect(normalizePlugin({ ...minimal, audioInputs: 0 })?.inputPorts).toEqual([]);
  });

  it.each([
    [-1, 2],
    [2.9, 2],
    [Infinity, 2],
    ['4', 2],
    [6, 6],
  ])('reads audioInputs %s as the count %s', (value, expected) => {
    expect(normalizePlugin({ ...minimal, audioInputs: value })?.audioInputs).toBe(expected);
  });

  it('keeps given texts and features, and the given uid', () => {
    const plugin = normalizePlugin({
      ...minimal,
      uid: 'clap:custom',
      name: 'Gain',
      vendor: 'Example',
      version: '1.2',
      features: ['audio-effect', 3],
      latencySamples: 64.7,
    });
    expect(plugin).toMatchObject({
      uid: 'clap:custom',
      name: 'Gain',
      vendor: 'Example',
      version: '1.2',
      features: ['audio-effect'],
      latencySamples: 64,
    });
  });
});

describe('ports', () => {
  it.each([
    ['not a list with channels', undefined, 3, [{ name: 'Main', channels: 3, isMain: true }]],
    ['not a list without channels', null, 0, []],
    ['an empty list', [], 2, []],
    [
      'a list without a main port',
      [{ name: 'Side', channels: 1 }, 'junk', { channels: -3 }],
      2,
      [
        { name: 'Side', channels: 1, isMain: true },
        { name: 'Port', channels: 0, isMain: false },
      ],
    ],
    [
      'a list with a main port',
      [{ channels: 2 }, { name: 'Main', channels: 2, isMain: true }],
      2,
      [
        { name: 'Port', channels: 2, isMain: false },
        { name: 'Main', channels: 2, isMain: true },
      ],
    ],
  ])('%s', (_, value, fallback, expected) => {
    expect(normalizePorts(value, fallback)).toEqual(expected);
  });
});

describe('parameter', () => {
  it.each([
    ['no id', { min: 0, max: 1 }],
    ['an empty id', { id: ' ', min: 0, max: 1 }],
    ['min = max', { id: '1', min: 0, max: 0 }],
    ['max below min', { id: '1', min: 5, max: 1 }],
    ['not an object', '1'],
  ])('is dropped with %s', (_, value) => {
    expect(normalizeParam(value)).toBeUndefined();
  });

  it('defaults to the range 0..1 with the default at min', () => {
    expect(normalizeParam({ id: '7' })).toEqual({
      id: '7',
      name: '7',
      module: '',
      min: 0,
      max: 1,
      default: 0,
      unbounded: false,
      stepped: false,
    });
  });

  it.each([
    [{ min: -10, max: 10, default: 50 }, 10, false],
    [{ min: -10, max: 10, default: -50 }, -10, false],
    [{ min: -10, max: 10, default: NaN }, -10, false],
    [{ min: 0, max: 1e12, default: 5e11 }, 5e11, true],
    [{ min: 0, max: 1e12, default: 2e12 }, 2e12, true],
    [{ min: 0, max: 1e12 }, 0, true],
    [{ min: 0, max: 1e9, default: 2e9 }, 1e9, false],
  ])('%o has default %s, unbounded %s', (range, expectedDefault, unbounded) => {
    const param = normalizeParam({ id: '1', ...range });
    expect(param?.default).toBe(expectedDefault);
    expect(param?.unbounded).toBe(unbounded);
  });

  it('keeps texts only when non-empty after trimming, trimmed, and step labels only when present', () => {
    const param = normalizeParam({
      id: '3',
      name: 'Mode',
      module: 'Main',
      stepped: true,
      valueText: '  Hall ',
      minText: '   ',
      maxText: 4,
      stepLabels: ['Room', 9, 'Hall'],
    });
    expect(param).toMatchObject({
      name: 'Mode',
      module: 'Main',
      stepped: true,
      valueText: 'Hall',
      stepLabels: ['Room', 'Hall'],
    });
    expect(param).not.toHaveProperty('minText');
    expect(param).not.toHaveProperty('maxText');
    expect(normalizeParam({ id: '3', stepLabels: [] })).not.toHaveProperty('stepLabels');
  });
});
