import { describe, expect, it } from 'vitest';
import { bundleOf, gzipped } from '../testing/bundles';
import { errorOf, valueOf } from '../testing/fixtures';
import { writeZip } from '../testing/zipWriter';
import { detectDawFormat } from './detect';
import { formatLabel } from './model';
import { importDawProject } from './parse';

const encode = (text: string): Uint8Array => new TextEncoder().encode(text);
const LIVE_SET = '<?xml version="1.0"?><Ableton Creator="Live"><LiveSet><Tracks/></LiveSet></Ableton>';
const DAWPROJECT = '<Project><Transport><Tempo value="100"/></Transport><Arrangement><Lanes/></Arrangement></Project>';

/** A .dawproject package: project.xml in a ZIP, packed `levels` times. */
function packed(levels: number): Uint8Array {
  let archive = writeZip([{ name: 'project.xml', data: encode(DAWPROJECT), deflate: true }]);
  for (let level = 1; level < levels; level++)
    archive = writeZip([{ name: `level${level}.dawproject`, data: archive }]);
  return archive;
}

describe('project detection', () => {
  it.each([
    [{ 'Song.als': 'x', 'Backup/Song [2024-01-01].als': 'xx' }, 'ableton', 'Song.als', 'Song'],
    [{ 'Backup/Old.als': 'x', 'backup/deep/Older.als': 'xx' }, 'ableton', 'Backup/Old.als', 'Old'],
    [{ 'a/Song.rpp': 'x', 'Song.rpp': 'x' }, 'reaper', 'Song.rpp', 'Song'],
    [{ 'x/Big.rpp': 'xxxx', 'y/Small.rpp': 'x' }, 'reaper', 'x/Big.rpp', 'Big'],
    [{ 'PROJECT.XML': 'x', 'audio/a.wav': 'x' }, 'dawproject', 'PROJECT.XML', 'root'],
    [{ 'Song.dawproject': 'x' }, 'dawproject', 'Song.dawproject', 'Song'],
    [{ 'Session.ardour': 'x', 'Session.rpp': 'x' }, 'reaper', 'Session.rpp', 'Session'],
    [{ 'Beat.flp': 'x' }, 'flstudio', 'Beat.flp', 'Beat'],
    [{ projectdata: 'x', 'Media/a.wav': 'x' }, 'garageband', undefined, 'root'],
    [{ 'Alternatives/000/ProjectData': 'x', 'Media/a.wav': 'x' }, 'logic', undefined, 'root'],
    [{ 'readme.txt': 'x' }, 'unknown', undefined, 'root'],
  ])('%j is %s', (files, format, entry, projectName) => {
    const detection = valueOf(detectDawFormat(bundleOf(files, 'root.zip')));
    expect([detection.format, detection.entry?.path, detection.projectName]).toEqual([format, entry, projectName]);
  });

  it('takes only a file named project.xml as an unpacked DAWproject', () => {
    expect(valueOf(detectDawFormat(bundleOf({ 'myproject.xml': 'x', 'old-project.xml': 'y' }))).format).toBe('unknown');
  });

  it('recognises Logic Pro and GarageBand packages by the name of the package', () => {
    expect(valueOf(detectDawFormat(bundleOf({ 'Media/a.wav': 'x' }, 'Song.logicx'))).format).toBe('logic');
    expect(valueOf(detectDawFormat(bundleOf({ 'Media/a.wav': 'x' }, 'Song.band'))).format).toBe('garageband');
  });

  it.each([
    ['Session.ptx', 'Pro Tools sessions are encrypted and cannot be read outside Pro Tools.', 'In Pro Tools choose'],
    ['Song.cpr', 'That project format is not supported yet.', 'Studio One, Cubase and Bitwig'],
    ['tune.mid', 'That looks like a MIDI file rather than a DAW project.', 'Use the MIDI import'],
  ])('refuses %s with a hint', (name, message, hint) => {
    const error = errorOf(detectDawFormat(bundleOf({ [name]: 'x' })));
    expect([error.name, error.message, error.hint?.startsWith(hint)]).toEqual([
      'UnsupportedDawFormatError',
      message,
      true,
    ]);
  });

  it('labels each format for display', () => {
    expect(['ableton', 'flstudio', 'other'].map(formatLabel)).toEqual([
      'Ableton Live Set',
      'FL Studio Project',
      'Unknown',
    ]);
  });
});

describe('project import', () => {
  it('reads a gzip-compressed set and the same set stored plain alike', async () => {
    const compressed = valueOf(await importDawProject(bundleOf({ 'Song.als': gzipped(LIVE_SET) })));
    const plain = valueOf(await importDawProject(bundleOf({ 'Song.als': LIVE_SET })));
    expect(compressed).toEqual(plain);
    expect([plain.format, plain.name, plain.producer]).toEqual(['ableton', 'Song', 'Live']);
  });

  it('imports three DAWproject packages packed one inside the other, and refuses a fourth level', async () => {
    const three = valueOf(await importDawProject(bundleOf({ 'Song.dawproject': packed(3) })));
    expect([three.format, three.bpm]).toEqual(['dawproject', 100]);
    expect(errorOf(await importDawProject(bundleOf({ 'Song.dawproject': packed(4) })))).toEqual({
      name: 'DawImportError',
      message: 'Project archives are nested too deeply to unpack',
    });
  });

  it('reads an unpacked DAWproject with the title from metadata.xml', async () => {
    const read = valueOf(
      await importDawProject(
        bundleOf({ 'project.xml': DAWPROJECT, 'metadata.xml': '<MetaData><Title>Named</Title></MetaData>' }),
      ),
    );
    expect(read.name).toBe('Named');
  });

  it.each([
    ['Song.als', '<Other/>', 'That .als file does not contain a Live Set'],
    ['Song.rpp', 'hello', 'That .rpp file is not a REAPER project'],
    ['Song.ardour', '<SessionX/>', 'That .ardour file is not an Ardour session'],
  ])('refuses %s without its signature element', async (name, content, message) => {
    expect(errorOf(await importDawProject(bundleOf({ [name]: content }))).message).toBe(message);
  });

  it('refuses a bundle with no project, naming what is supported', async () => {
    const error = errorOf(await importDawProject(bundleOf({ 'notes.txt': 'x' })));
    expect([error.name, error.message]).toEqual([
      'UnsupportedDawFormatError',
      'No DAW project file was found in what you dropped.',
    ]);
    expect(error.hint).toContain('Supported: Ableton (.als)');
  });

  it('reads an Ardour session through detection', async () => {
    const read = valueOf(
      await importDawProject(bundleOf({ 'S/S.ardour': '<Session name="S"><Routes/></Session>', 'S/x.wav': '' })),
    );
    expect([read.format, read.name, read.warnings]).toEqual(['ardour', 'S', []]);
  });
});
