/** The studio's clip sound commands: the pure clip edits applied to the open project. */
import * as sound from '../edit/clipSound';
import { stretchClipBy } from '../edit/clips';
import type { ClipRef } from '../edit/clips';
import { edit } from './studioStore';

export const setClipFades = (ref: ClipRef, fields: sound.FadeFields) => edit((p) => sound.setClipFades(p, ref, fields));
export const setClipGain = (ref: ClipRef, volume: number) => edit((p) => sound.setClipGain(p, ref, volume));
export const normaliseClipGain = (ref: ClipRef) => edit((p) => sound.normaliseClipGain(p, ref));
export const pitchShiftClip = (ref: ClipRef, semitones: number) => edit((p) => sound.pitchShiftClip(p, ref, semitones));
export const reverseClip = (ref: ClipRef) => edit((p) => sound.reverseClip(p, ref));
export const stretchClip = (ref: ClipRef, factor: number) => edit((p) => stretchClipBy(p, ref, factor));
