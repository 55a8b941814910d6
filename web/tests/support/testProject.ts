import { createClip, createDefaultProject, createTrack } from '../../studio/model/factories';
import type { Project, Track } from '../../studio/model/types';

/** A small project for edit tests: the given tracks on a default project. */
export function projectWith(tracks: Partial<Track>[], fields: Partial<Project> = {}): Project {
  return { ...createDefaultProject(), ...fields, tracks: tracks.map((t) => createTrack(t)) };
}

/** A project already holding `count` audio tracks. */
export function fullProject(count: number): Project {
  return projectWith(Array.from({ length: count }, (_, i) => ({ id: `track-${i}`, name: `Track ${i + 1}` })));
}

export { createClip };
