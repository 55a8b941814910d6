/** The mixer's commands: its pure edits applied to the open project, each one undo entry. */
import type { EqBand } from '../../audio/mixer/types';
import * as mixer from '../edit/mixer';
import { edit } from './studioStore';

export const setTrackOutput = (trackId: string, targetId: string | null) =>
  edit((p) => mixer.setTrackOutput(p, trackId, targetId));
export const setSend = (trackId: string, targetId: string, change: { amount?: number; preFader?: boolean }) =>
  edit((p) => mixer.setSend(p, trackId, targetId, change));
export const removeSend = (trackId: string, targetId: string) => edit((p) => mixer.removeSend(p, trackId, targetId));
export const setEqBand = (trackId: string | null, band: EqBand, db: number) =>
  edit((p) => mixer.setEqBand(p, trackId, band, db));
export const setMasterVolume = (volume: number) => edit(() => mixer.setMasterVolume(volume));
export const saveMixerScene = (name: string) => edit((p) => mixer.saveMixerScene(p, name));
export const recallMixerScene = (sceneId: string) => edit((p) => mixer.recallMixerScene(p, sceneId));
