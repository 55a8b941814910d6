/** The studio's track commands: the pure edits applied to the open project, with activity for additions. */
import { storeAState, toggleAB } from '../edit/abCompare';
import { addFxBus as fxBusEdit } from '../edit/fxBus';
import * as tracks from '../edit/tracks';
import type { Track, TrackType } from '../model/types';
import { edit, logActivity, setListeningToA, studioStore } from './studioStore';

function addAndLog(build: Parameters<typeof edit>[0]): boolean {
  const before = studioStore.getState().project.tracks.length;
  if (!edit(build)) return false;
  const added = studioStore.getState().project.tracks.slice(before);
  for (const track of added) logActivity('track', `Added track "${track.name}"`);
  return true;
}

export const addTrack = (type: TrackType = 'audio') => addAndLog((p) => tracks.addTrack(p, type));
export const addBusTrack = () => addAndLog((p) => tracks.addKindTrack(p, 'bus'));
export const addVcaTrack = () => addAndLog((p) => tracks.addKindTrack(p, 'vca'));
export const addFolderTrack = () => addAndLog((p) => tracks.addKindTrack(p, 'folder'));
export const addFxBus = (presetId: string, trackIds: string[] = []) =>
  addAndLog((p) => fxBusEdit(p, presetId, trackIds));
export const duplicateTrack = (id: string) => addAndLog((p) => tracks.duplicateTrack(p, id));
export const deleteTrack = (id: string) => edit((p) => tracks.deleteTrack(p, id));
export const reorderTracks = (from: number, to: number) => edit((p) => tracks.reorderTracks(p, from, to));
export const updateTrack = (id: string, fields: Partial<Track>) => edit((p) => tracks.updateTrack(p, id, fields));
export const toggleBusInput = (busId: string, trackId: string) => edit((p) => tracks.toggleBusInput(p, busId, trackId));
export const addAudioFileTrack = (file: Parameters<typeof tracks.addAudioFileTrack>[1]) =>
  addAndLog((p) => tracks.addAudioFileTrack(p, file));
export const addGeneratedTrack = (generation: Parameters<typeof tracks.addGeneratedTrack>[1]) =>
  addAndLog((p) => tracks.addGeneratedTrack(p, generation));
export const addClipToTrack = (trackId: string, playhead = 0) =>
  edit((p) => tracks.addClipToTrack(p, trackId, playhead));

export const storeA = () => edit(storeAState);

export function toggleABComparison(): boolean {
  const listening = studioStore.getState().listeningToA;
  if (!edit((p) => toggleAB(p, listening))) return false;
  setListeningToA(!listening);
  return true;
}
