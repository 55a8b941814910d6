/**
 * Fuzz target for the project-file reader: the text of a file is imported into a fresh default
 * project, replacing it (signed out: embedded audio stays inline) and merging its tracks (signed in:
 * embedded audio is "uploaded" to a stand-in). The contract, checked on every input:
 * - the import never throws: it answers `{ ok: false, error }` with a text, and then the open project
 *   is untouched, or `{ ok: true }`;
 * - an accepted file leaves a well-formed project: at most MAX_TRACKS tracks with distinct ids, every
 *   reference between tracks naming a track that is there, only finite numbers, and a document that
 *   reads back unchanged through the project reader.
 * A broken contract throws a FuzzFailure naming what broke.
 */
import { isDeepStrictEqual } from 'node:util';
import fc from 'fast-check';
import { MAX_TRACKS } from '../studio/model/defaults';
import { createDefaultProject } from '../studio/model/factories';
import { readProject } from '../studio/model/read';
import type { Project } from '../studio/model/types';
import { importProjectJSON, type ImportContext, type ImportMode } from '../studio/projectFile/projectJson';
import { loadProject, studioStore } from '../studio/store/studioStore';

export class FuzzFailure extends Error {}

const SIGNED_OUT: ImportContext = {
  userId: async () => null,
  upload: () => Promise.reject(new Error('signed out')),
  remove: async () => {},
};

const SIGNED_IN: ImportContext = {
  userId: async () => 'fuzz-user',
  upload: async (userId, fileName) => ({ url: `https://store.test/sounds/${userId}/${fileName}`, path: fileName }),
  remove: async () => {},
};

const RUNS: [ImportMode, ImportContext][] = [
  ['replace', SIGNED_OUT],
  ['mergeTracks', SIGNED_IN],
];

/** The path of the first number that is not finite, if any. */
function nonFinite(value: unknown, path = 'project'): string | null {
  if (typeof value === 'number') return Number.isFinite(value) ? null : path;
  if (typeof value !== 'object' || value === null) return null;
  for (const [key, child] of Object.entries(value)) {
    const found = nonFinite(child, `${path}.${key}`);
    if (found) return found;
  }
  return null;
}

function checkProject(project: Project): void {
  if (project.tracks.length > MAX_TRACKS) throw new FuzzFailure(`${project.tracks.length} tracks`);
  const ids = new Set(project.tracks.map((track) => track.id));
  if (ids.size !== project.tracks.length) throw new FuzzFailure('two tracks share an id');
  for (const track of project.tracks) {
    const references = [
      track.linkedTrackId,
      track.groupId,
      track.parentFolderId,
      track.vcaGroupId,
      ...(track.busInputIds ?? []),
      ...(track.sendRouting ?? []).map((send) => send.targetTrackId),
      ...track.effects.map((insert) => insert.sidechainSourceTrackId),
    ];
    for (const id of references) {
      if (id !== undefined && !ids.has(id)) throw new FuzzFailure(`track "${track.id}" names a missing track "${id}"`);
    }
  }
  const bad = nonFinite(project);
  if (bad) throw new FuzzFailure(`${bad} is not a finite number`);
  const stored = JSON.parse(JSON.stringify(project)) as unknown;
  if (!isDeepStrictEqual(readProject(stored), stored))
    throw new FuzzFailure('the imported project does not read back unchanged');
}

/** Runs one file's text against the contract; throws a FuzzFailure when it breaks. */
export async function fuzzProjectFile(text: string): Promise<void> {
  for (const [mode, context] of RUNS) {
    loadProject(createDefaultProject());
    const before = studioStore.getState().project;
    let result: Awaited<ReturnType<typeof importProjectJSON>>;
    try {
      result = await importProjectJSON(text, mode, context);
    } catch (error) {
      throw new FuzzFailure(`${mode}: the import threw ${String(error)}`, { cause: error });
    }
    if (!result.ok) {
      if (typeof result.error !== 'string' || result.error === '') throw new FuzzFailure(`${mode}: an empty error`);
      if (studioStore.getState().project !== before)
        throw new FuzzFailure(`${mode}: a refused file changed the project`);
      continue;
    }
    try {
      checkProject(studioStore.getState().project);
    } catch (error) {
      if (error instanceof FuzzFailure) error.message = `${mode}: ${error.message}`;
      throw error;
    }
  }
}

/** Every place in a JSON tree a value can be put: an object's key or an array's index. */
function slots(tree: unknown, out: [Record<string, unknown>, string][] = []): [Record<string, unknown>, string][] {
  if (typeof tree !== 'object' || tree === null) return out;
  for (const [key, child] of Object.entries(tree)) {
    out.push([tree as Record<string, unknown>, key]);
    slots(child, out);
  }
  return out;
}

const ODD_VALUES: unknown[] = [
  null,
  true,
  0,
  -1,
  0.5,
  1e308,
  -1e308,
  2 ** 53,
  '',
  ' ',
  'data:audio/wav;base64,',
  'data:,',
  ':',
  [],
  {},
  [[]],
  { id: 'a' },
];

/**
 * Well-formed files of the wrong shape: seeds with values replaced by odd ones, random JSON or copies
 * of other values of the same file (so ids and references repeat).
 */
function reshapedFiles(seeds: readonly string[]): fc.Arbitrary<string> {
  const trees = seeds.flatMap((text): unknown[] => {
    try {
      return [JSON.parse(text)];
    } catch {
      return [];
    }
  });
  const replacement = fc.oneof(
    fc.constantFrom(...ODD_VALUES).map((value) => () => value),
    fc.jsonValue({ maxDepth: 3 }).map((value) => () => value),
    fc.nat().map((pick) => (places: [Record<string, unknown>, string][]) => {
      const [parent, key] = places[pick % places.length] as [Record<string, unknown>, string];
      return parent[key];
    }),
  );
  return fc
    .tuple(fc.constantFrom(...trees), fc.array(fc.tuple(fc.nat(), replacement), { minLength: 1, maxLength: 6 }))
    .map(([tree, edits]) => {
      const copy = structuredClone(tree);
      for (const [pick, value] of edits) {
        const places = slots(copy);
        if (places.length === 0) break;
        const [parent, key] = places[pick % places.length] as [Record<string, unknown>, string];
        // A copy: the odd values are shared, and a value put inside itself would make a cycle.
        parent[key] = structuredClone(value(places));
      }
      return JSON.stringify(copy);
    });
}

export default {
  run: fuzzProjectFile,
  structured: reshapedFiles,
  tokens: [
    '{',
    '}',
    '[',
    ']',
    ',',
    ':',
    '"',
    '\\u0000',
    'null',
    'true',
    'false',
    '-0',
    '1e308',
    '-1e400',
    '0.5',
    '"__proto__"',
    '"constructor"',
    '"schema"',
    '"quorvale-project"',
    '"version"',
    '"project"',
    '"tracks"',
    '"clips"',
    '"effects"',
    '"automationLanes"',
    '"sendRouting"',
    '"busInputIds"',
    '"id"',
    '"type"',
    '"bus"',
    '"midi"',
    '"audioData"',
    '"data:audio/wav;base64,UklGRg=="',
    '"data:;base64,"',
    '"midiNotes"',
    '"tempoChanges"',
    '"parameter"',
    '":"',
  ],
  extension: 'json',
};
