// Level-meter bars: instant rise, a fall of at most 60 dB/s, a hold marker that keeps a peak 800 ms
// and then falls 12 dB/s (never below the bar), and a clip lamp that lights at −1 dB and goes out
// at −6 dB. Pure state steps, one per drawn frame, so the view only draws what these return.

export const METER_FLOOR_DB = -60;
const BAR_FALL_DB_PER_SECOND = 60;
const HOLD_SECONDS = 0.8;
const HOLD_FALL_DB_PER_SECOND = 12;
const LONGEST_FRAME_SECONDS = 0.1;
const CLIP_ON_DB = -1;
const CLIP_OFF_DB = -6;

export interface MeterState {
  barDb: number;
  holdDb: number;
  /** Seconds the hold marker has kept its value. */
  heldSeconds: number;
  clip: boolean;
}

export const RESTING_METER: MeterState = { barDb: METER_FLOOR_DB, holdDb: METER_FLOOR_DB, heldSeconds: 0, clip: false };

/** A linear peak as meter decibels: at most 0, the floor for silence. */
export function peakToMeterDb(peak: number): number {
  return peak > 0 && Number.isFinite(peak)
    ? Math.max(METER_FLOOR_DB, Math.min(0, 20 * Math.log10(peak)))
    : METER_FLOOR_DB;
}

export function stepMeter(state: MeterState, peak: number, frameSeconds: number): MeterState {
  const dt = Math.min(LONGEST_FRAME_SECONDS, Math.max(0, Number.isFinite(frameSeconds) ? frameSeconds : 0));
  const level = peakToMeterDb(peak);
  const barDb = Math.max(level, state.barDb - BAR_FALL_DB_PER_SECOND * dt);
  let holdDb: number;
  let heldSeconds: number;
  if (level >= state.holdDb) {
    holdDb = level;
    heldSeconds = 0;
  } else if (state.heldSeconds + dt < HOLD_SECONDS) {
    holdDb = state.holdDb;
    heldSeconds = state.heldSeconds + dt;
  } else {
    holdDb = state.holdDb - HOLD_FALL_DB_PER_SECOND * dt;
    heldSeconds = state.heldSeconds + dt;
  }
  holdDb = Math.max(holdDb, barDb);
  const clip = holdDb >= CLIP_ON_DB ? true : holdDb <= CLIP_OFF_DB ? false : state.clip;
  return { barDb, holdDb, heldSeconds, clip };
}

/** The filled fraction of a bar: (dB + 60) / 60 in 0..1. */
export function meterFill(db: number): number {
  return Math.min(1, Math.max(0, (db - METER_FLOOR_DB) / -METER_FLOOR_DB));
}
