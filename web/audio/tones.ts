/** Soft confirmation tones for a save or an export; off unless the user switches them on. */

export const TONES_KEY = 'quorvale_feedback_sfx_enabled';
export const TONES_EVENT = 'quorvale:feedback-sfx-changed';

export interface ToneNote {
  frequency: number;
  startSeconds: number;
  lengthSeconds: number;
}

export const SINGLE_TONE: ToneNote[] = [{ frequency: 880, startSeconds: 0, lengthSeconds: 0.14 }];
export const DOUBLE_TONE: ToneNote[] = [
  { frequency: 659.25, startSeconds: 0, lengthSeconds: 0.16 },
  { frequency: 880, startSeconds: 0.23, lengthSeconds: 0.16 },
];

const FLOOR = 0.0001;
const PEAK = 0.08;
const ATTACK_SECONDS = 0.005;
const OVERTONE_LEVEL = 0.35;
const STOP_AFTER_SECONDS = 0.05;

export function tonesEnabled(): boolean {
  try {
    return localStorage.getItem(TONES_KEY) === 'true';
  } catch {
    return false;
  }
}

let context: AudioContext | undefined;

function audioContext(): AudioContext | undefined {
  if (typeof AudioContext === 'undefined') return undefined;
  context ??= new AudioContext();
  if (context.state === 'suspended') void context.resume().catch(() => undefined);
  return context;
}

/** Schedules notes: f and 2f (at 0.35) through one gain with an exponential rise and fall. */
export function scheduleTone(ctx: BaseAudioContext, notes: readonly ToneNote[], at = ctx.currentTime): void {
  for (const note of notes) {
    const start = at + note.startSeconds;
    const end = start + note.lengthSeconds;
    const gain = ctx.createGain();
    gain.gain.setValueAtTime(FLOOR, start);
    gain.gain.exponentialRampToValueAtTime(PEAK, start + ATTACK_SECONDS);
    gain.gain.exponentialRampToValueAtTime(FLOOR, end);
    gain.connect(ctx.destination);
    const overtone = ctx.createGain();
    overtone.gain.value = OVERTONE_LEVEL;
    overtone.connect(gain);
    for (const [frequency, target] of [
      [note.frequency, gain],
      [note.frequency * 2, overtone],
    ] as const) {
      const oscillator = ctx.createOscillator();
      oscillator.frequency.value = frequency;
      oscillator.connect(target);
      oscillator.start(start);
      oscillator.stop(end + STOP_AFTER_SECONDS);
    }
  }
}

function play(notes: readonly ToneNote[], force = false): void {
  if (!force && !tonesEnabled()) return;
  const ctx = audioContext();
  if (ctx) scheduleTone(ctx, notes);
}

/** A sound's details saved. */
export const playSavedTone = () => play(SINGLE_TONE);
/** A finished studio export. */
export const playExportTone = () => play(DOUBLE_TONE);

export function setTonesEnabled(on: boolean): void {
  try {
    localStorage.setItem(TONES_KEY, String(on));
  } catch (error) {
    console.warn('Could not store the tone setting:', error);
  }
  window.dispatchEvent(new CustomEvent(TONES_EVENT, { detail: on }));
  // Switching on plays the tone once, so the user hears what they chose.
  if (on) play(SINGLE_TONE, true);
}
