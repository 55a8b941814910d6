import assert from 'node:assert/strict';
import { test } from 'node:test';
import { measureLoudness } from '../../web/audio/loudness/index.ts';
import { composeScore } from '../src/generator/compose/song.js';
import { syllablesOfWord } from '../src/generator/compose/lyrics.js';
import { generateAudio } from '../src/generator/index.js';
import { arrange, keyInPrompt, planSong } from '../src/generator/plan.js';
import { Random } from '../src/generator/random.js';
import { renderAudio } from '../src/generator/render.js';
import { readGenerationRequest, type GenerationRequest } from '../src/generator/request.js';
import { relativeKey } from '../src/generator/theory.js';
import { decodeWav } from '../src/generator/wav.js';
import { estimateKey, estimateTempo, monoOf, tempoMatches } from './support/listening.js';

function request(fields: Record<string, unknown>): GenerationRequest {
  const checked = readGenerationRequest({ prompt: 'a song', ...fields });
  if (!checked.ok) throw new Error(checked.error);
  return checked.request;
}

/** The listening table: genres, tempos from 70 to 160, major and minor keys, 10 to 120 seconds. */
const LISTENING: Record<string, unknown>[] = [
  { genre: 'Electronic', bpm: 128, key: 'F minor', duration: 30 },
  { genre: 'Hip Hop', bpm: 92, key: 'C# minor', duration: 20 },
  { genre: 'Rock', bpm: 150, key: 'E', duration: 15 },
  { genre: 'Lo-Fi', bpm: 75, key: 'D minor', duration: 10 },
  { genre: 'Pop', bpm: 104, key: 'G', duration: 20, lyrics: 'Hold me close tonight\nEvery star is shining bright' },
  { genre: 'Classical', bpm: 70, key: 'A minor', duration: 20 },
  { genre: 'Synthwave', bpm: 160, key: 'B minor', duration: 15 },
  { genre: 'Jazz', bpm: 120, key: 'Bb', duration: 120 },
];

test('generated songs keep their tempo, key, length and loudness, and are neither silent nor clipped', async () => {
  for (const fields of LISTENING) {
    const asked = request({ ...fields, seed: 11 });
    const made = renderAudio(asked);
    const what = `${String(fields.genre)} ${String(fields.bpm)} bpm ${String(fields.key)}`;
    const { channels, sampleRate } = decodeWav(made.wav);
    assert.equal(channels[0]!.length, Math.round(asked.duration * sampleRate), `${what}: length`);
    assert.equal(made.duration, asked.duration);

    const loudness = measureLoudness(channels, sampleRate);
    assert.ok(Math.abs(loudness.integrated + 14) <= 1, `${what}: ${loudness.integrated} LUFS`);
    assert.ok(loudness.truePeak <= -1, `${what}: true peak ${loudness.truePeak} dBTP`);
    // Not silent anywhere for long: after the first second, every 3 s stretch is well above the gate.
    const quietest = Math.min(...loudness.shortTermSeries.slice(30));
    assert.ok(quietest > -30, `${what}: a stretch at ${quietest} LUFS`);

    const mono = monoOf(channels);
    const tempo = estimateTempo(mono);
    assert.ok(tempoMatches(tempo, fields.bpm as number), `${what}: heard ${tempo} bpm`);
    const heard = estimateKey(mono, sampleRate);
    const [tonic, mode] = (made.key ?? '').split(' ');
    assert.equal(tonic, asked.key?.tonic, `${what}: made in ${made.key}`);
    const relative = relativeKey({ tonic: tonic!, mode: mode === 'Major' ? 'major' : 'minor' });
    const relativeName = `${relative.tonic} ${relative.mode === 'major' ? 'Major' : 'Minor'}`;
    assert.ok([made.key, relativeName].includes(heard), `${what}: heard ${heard}, made ${made.key}`);
  }
});

test('the same seed gives the same bytes, on the worker too; another seed gives other audio', async () => {
  const asked = request({ genre: 'Pop', duration: 5, seed: 5, lyrics: 'la la love' });
  const here = renderAudio(asked);
  const onWorker = await generateAudio(asked);
  assert.deepEqual(Buffer.from(onWorker.wav), Buffer.from(here.wav));
  const other = renderAudio({ ...asked, seed: 6 });
  assert.equal(other.wav.length, here.wav.length);
  assert.notDeepEqual(Buffer.from(other.wav), Buffer.from(here.wav));
});

test('sections fill the song: intro and outro around verses and choruses, a bridge when long', () => {
  const table: [number, string][] = [
    [3, 'verse'],
    [8, 'intro verse outro'],
    [16, 'intro verse chorus chorus outro'],
    [40, 'intro verse chorus verse chorus outro'],
    [64, 'intro verse chorus verse chorus verse bridge chorus outro'],
  ];
  for (const [bars, names] of table) {
    const sections = arrange(bars);
    assert.equal(sections.map((s) => s.name).join(' '), names);
    assert.equal(
      sections.reduce((sum, s) => sum + s.bars, 0),
      bars,
    );
  }
  const plan = planSong(request({ bpm: 120, duration: 61 }), new Random(1));
  const bars = plan.sections.reduce((sum, s) => sum + s.bars, 0);
  assert.equal(bars, 30);
  assert.ok(bars * plan.barSeconds <= 61 && (bars + 1) * plan.barSeconds > 61);
});

test('keys are read from whole words of the prompt only', () => {
  const table: [string, ReturnType<typeof keyInPrompt>][] = [
    ['chill beat at 90 bpm in A minor', { tonic: 'A', mode: 'minor' }],
    ['in a dark mood', undefined],
    ['in a minor key', { tonic: 'A', mode: 'minor' }],
    ['key of F#', { tonic: 'F#' }],
    ['KEY: Bb Major', { tonic: 'A#', mode: 'major' }],
    ['written in Dorian style', undefined],
    ['In Cmaj', { tonic: 'C', mode: 'major' }],
    ['in e minor', { tonic: 'E', mode: 'minor' }],
    ['in eb', undefined],
  ];
  for (const [prompt, key] of table) assert.deepEqual(keyInPrompt(prompt), key, prompt);
});

test('the sung line follows the syllables of the lyrics, in order', () => {
  assert.deepEqual(
    ['sunshine', 'beautiful', 'time', 'everybody'].map((w) => syllablesOfWord(w).map((s) => s.text)),
    [['sun', 'shin'], ['beau', 'ti', 'ful'], ['tim'], ['e', 've', 'ry', 'bo', 'dy']],
  );
  const lyrics = '[Verse]\nWalking in the city lights\nEvery night we come alive';
  const asked = request({ genre: 'Pop', bpm: 100, duration: 40, lyrics });
  const plan = planSong(asked, new Random(asked.seed));
  const sung = composeScore(plan, asked.lyrics, new Random(2)).vocal;
  const syllables = lyrics
    .split('\n')
    .slice(1)
    .flatMap((line) => line.split(' ').flatMap((w) => syllablesOfWord(w).map((s) => s.text)));
  assert.deepEqual(
    sung.slice(0, syllables.length).map((s) => s.text),
    syllables,
  );
  // One note per syllable, in time order, inside the song and inside the vocal register.
  for (let i = 1; i < sung.length; i++) assert.ok(sung[i]!.start > sung[i - 1]!.start);
  assert.ok(sung.every((s) => s.midi >= 57 && s.midi <= 72 && s.start + s.length <= plan.seconds));
  const instrumental = composeScore(plan, undefined, new Random(2));
  assert.deepEqual(instrumental.vocal, []);
  assert.ok(instrumental.lead.length > 0);
});

test('sound effects are chosen from the prompt words and mastered like songs', () => {
  const table: [Record<string, unknown>, string[]][] = [
    [{ kind: 'sound-effects', prompt: 'a riser into a huge impact', duration: 4 }, ['riser', 'impact']],
    [{ kind: 'sound-effects', prompt: 'rain ambience at night', duration: 6 }, ['ambience']],
    [{ kind: 'sound-effects', prompt: 'fast whoosh', duration: 1.5 }, ['whoosh']],
    [{ kind: 'sound-effects', prompt: 'something strange', duration: 2 }, ['whoosh', 'impact']],
    [{ provider: 'stable-audio', prompt: 'cinematic boom for a trailer', duration: 3 }, ['impact']],
  ];
  for (const [fields, kinds] of table) {
    const made = renderAudio(request(fields));
    assert.deepEqual(made.structure, kinds, String(fields.prompt));
    const { channels, sampleRate } = decodeWav(made.wav);
    assert.equal(channels[0]!.length, Math.round((fields.duration as number) * sampleRate));
    const loudness = measureLoudness(channels, sampleRate);
    assert.ok(loudness.truePeak <= -1, `${String(fields.prompt)}: ${loudness.truePeak} dBTP`);
    assert.ok(loudness.integrated > -16, `${String(fields.prompt)}: ${loudness.integrated} LUFS`);
  }
  // "stable-audio" without sound-design words makes an instrumental song.
  const song = renderAudio(request({ provider: 'stable-audio', prompt: 'mellow piano loop', duration: 8 }));
  assert.ok(song.structure.includes('verse'));
});
