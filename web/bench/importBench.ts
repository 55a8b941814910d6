/**
 * `npm run bench -w web` (part): the import readers' speed beside a baseline measured in the same run on
 * the same input. XML reading in MB/s of text against fast-xml-parser; ZIP inflating in MB/s of output
 * against Node's zlib. Each figure is the best of several runs, taken in turn so that a machine that
 * speeds up or slows down affects both sides alike.
 */
import { inflateRawSync } from 'node:zlib';
import { XMLParser } from 'fast-xml-parser';
import { parseXml } from '../services/import/containers/xml';
import { openZip } from '../services/import/containers/zip';
import { writeZip } from '../services/import/testing/zipWriter';

const ROUNDS = 5;

/** A large set in the shape of an Ableton Live set: tracks of clips holding notes, values in attributes. */
function largeSet(tracks: number, clipsPerTrack: number, notesPerClip: number): string {
  const parts: string[] = ['<?xml version="1.0" encoding="UTF-8"?>\n<Ableton Creator="Bench"><LiveSet><Tracks>'];
  for (let t = 0; t < tracks; t++) {
    parts.push(`<MidiTrack Id="${t}"><Name><EffectiveName Value="Track ${t} &amp; more"/></Name><DeviceChain><Mixer>`);
    parts.push('<Volume><Manual Value="0.85"/></Volume><Pan><Manual Value="-0.1"/></Pan></Mixer><MainSequencer>');
    parts.push('<ClipTimeable><ArrangerAutomation><Events>');
    for (let c = 0; c < clipsPerTrack; c++) {
      parts.push(
        `<MidiClip Id="${c}" Time="${c * 16}"><CurrentStart Value="${c * 16}"/><CurrentEnd Value="${c * 16 + 16}"/>`,
      );
      parts.push('<Loop><LoopStart Value="0"/><LoopEnd Value="16"/><LoopOn Value="false"/></Loop><Notes><KeyTracks>');
      parts.push('<KeyTrack Id="0"><Notes>');
      for (let n = 0; n < notesPerClip; n++)
        parts.push(`<MidiNoteEvent Time="${n * 0.25}" Duration="0.25" Velocity="${64 + (n % 64)}" IsEnabled="true" />`);
      parts.push('</Notes><MidiKey Value="60"/></KeyTrack></KeyTracks></Notes></MidiClip>');
    }
    parts.push('</Events></ArrangerAutomation></ClipTimeable></MainSequencer></DeviceChain></MidiTrack>');
  }
  parts.push('</Tracks></LiveSet></Ableton>\n');
  return parts.join('\n');
}

/** Best (lowest) seconds of `ROUNDS` runs of each, alternating. */
function race(ours: () => void, theirs: () => void): [ours: number, theirs: number] {
  let best: [number, number] = [Infinity, Infinity];
  for (let round = 0; round < ROUNDS; round++) {
    for (const [index, run] of [ours, theirs].entries()) {
      const started = performance.now();
      run();
      const seconds = (performance.now() - started) / 1000;
      best = index === 0 ? [Math.min(best[0], seconds), best[1]] : [best[0], Math.min(best[1], seconds)];
    }
  }
  return best;
}

function row(label: string, megabytes: number, [ours, theirs]: [number, number], baseline: string): void {
  const oursRate = megabytes / ours;
  const theirsRate = megabytes / theirs;
  console.log(
    `${label.padEnd(14)}${oursRate.toFixed(1).padStart(10)} MB/s  ${baseline.padEnd(16)}${theirsRate.toFixed(1).padStart(10)} MB/s  ratio ${(oursRate / theirsRate).toFixed(3)}`,
  );
}

const text = largeSet(64, 40, 64);
const textBytes = new TextEncoder().encode(text);
const megabytes = textBytes.length / 1024 / 1024;
const fastXml = new XMLParser({ ignoreAttributes: false, attributeNamePrefix: '' });
console.log(`import readers: ${megabytes.toFixed(1)} MB of XML, the same text as one deflated ZIP entry`);
row(
  'XML reading',
  megabytes,
  race(
    () => {
      if (!parseXml(text).ok) throw new Error('the bench document did not parse');
    },
    () => fastXml.parse(text),
  ),
  'fast-xml-parser',
);

const archiveBytes = writeZip([{ name: 'Set.xml', data: textBytes, deflate: true }]);
const archive = openZip(archiveBytes);
if (!archive.ok) throw new Error(archive.error.message);
const zip = archive.value;
const [entry] = zip.entries;
if (!entry) throw new Error('the bench archive has no entry');
// The entry's deflate data, for zlib: it follows the 30-byte local header and the name (no extra field).
const dataStart = entry.localHeaderOffset + 30 + new TextEncoder().encode(entry.path).length;
const deflated = archiveBytes.subarray(dataStart, dataStart + entry.compressedSize);
row(
  'ZIP inflate',
  megabytes,
  race(
    () => {
      if (!zip.read(entry).ok) throw new Error('the bench entry did not inflate');
    },
    () => inflateRawSync(deflated),
  ),
  'Node zlib',
);
