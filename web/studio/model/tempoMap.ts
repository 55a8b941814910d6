import { sanitizeTempo } from '../tempo';
import { isFiniteNumber } from './defaults';
import type { TempoChange, TimeSignatureChange } from './types';

interface TempoSegment {
  startSec: number;
  startBeat: number;
  secondsPerBeat: number;
}

type Fields<T> = { readonly [K in keyof T]?: unknown };

/** The tempo changes a map can follow, in time order: finite times from 0, tempos brought into range. */
export function usableTempoChanges(changes: readonly Fields<TempoChange>[]): TempoChange[] {
  return changes
    .filter((c) => isFiniteNumber(c.time) && c.time >= 0 && isFiniteNumber(c.bpm))
    .map((c) => ({ time: c.time as number, bpm: sanitizeTempo(c.bpm) }))
    .sort((a, b) => a.time - b.time);
}

/** The meter changes a map can follow, in time order: finite times from 0, positive numerators and denominators. */
export function usableMeterChanges(changes: readonly Fields<TimeSignatureChange>[]): TimeSignatureChange[] {
  const positive = (value: unknown): value is number => isFiniteNumber(value) && value > 0;
  return changes
    .filter((c) => isFiniteNumber(c.time) && c.time >= 0 && positive(c.numerator) && positive(c.denominator))
    .map((c) => ({ time: c.time as number, numerator: c.numerator as number, denominator: c.denominator as number }))
    .sort((a, b) => a.time - b.time);
}

/** Seconds ↔ beats across tempo changes; each segment is linear. */
export class TempoMap {
  readonly segments: readonly TempoSegment[];

  constructor(baseBpm: number, changes: readonly TempoChange[] = []) {
    const kept = usableTempoChanges(changes);
    const segments: TempoSegment[] = [{ startSec: 0, startBeat: 0, secondsPerBeat: 60 / sanitizeTempo(baseBpm) }];
    for (const change of kept) {
      const last = segments[segments.length - 1] as TempoSegment;
      if (change.time <= last.startSec) {
        last.secondsPerBeat = 60 / change.bpm;
      } else {
        segments.push({
          startSec: change.time,
          startBeat: last.startBeat + (change.time - last.startSec) / last.secondsPerBeat,
          secondsPerBeat: 60 / change.bpm,
        });
      }
    }
    this.segments = segments;
  }

  get isConstant(): boolean {
    return this.segments.length === 1;
  }

  secToBeat(seconds: number): number {
    if (!isFiniteNumber(seconds) || seconds <= 0) return 0;
    const s = this.segmentAtSeconds(seconds);
    return s.startBeat + (seconds - s.startSec) / s.secondsPerBeat;
  }

  beatToSec(beats: number): number {
    if (!isFiniteNumber(beats) || beats <= 0) return 0;
    let s = this.segments[0] as TempoSegment;
    for (const segment of this.segments) if (segment.startBeat <= beats) s = segment;
    return s.startSec + (beats - s.startBeat) * s.secondsPerBeat;
  }

  secondsPerBeatAt(seconds: number): number {
    return this.segmentAtSeconds(seconds).secondsPerBeat;
  }

  bpmAt(seconds: number): number {
    return 60 / this.secondsPerBeatAt(seconds);
  }

  private segmentAtSeconds(seconds: number): TempoSegment {
    let s = this.segments[0] as TempoSegment;
    for (const segment of this.segments) if (segment.startSec <= seconds) s = segment;
    return s;
  }
}

interface MeterSegment {
  time: number;
  numerator: number;
  denominator: number;
}

export interface BarLine {
  bar: number;
  time: number;
  numerator: number;
  denominator: number;
}

const SAME_TIME_SECONDS = 1e-9;
const MAX_BARS = 10000;

/** The meter in force at each time, and where the bars fall. */
export class MeterMap {
  readonly segments: readonly MeterSegment[];

  constructor(base: readonly [number, number], changes: readonly TimeSignatureChange[] = []) {
    const kept = usableMeterChanges(changes);
    const segments: MeterSegment[] = [{ time: 0, numerator: base[0], denominator: base[1] }];
    for (const c of kept) {
      const last = segments[segments.length - 1] as MeterSegment;
      const segment = { time: c.time, numerator: c.numerator, denominator: c.denominator };
      if (Math.abs(c.time - last.time) <= SAME_TIME_SECONDS) segments[segments.length - 1] = segment;
      else segments.push(segment);
    }
    this.segments = segments;
  }

  at(seconds: number): MeterSegment {
    let s = this.segments[0] as MeterSegment;
    for (const segment of this.segments) if (segment.time <= seconds + SAME_TIME_SECONDS) s = segment;
    return s;
  }

  beatsPerBarAt(seconds: number): number {
    const { numerator, denominator } = this.at(seconds);
    return (numerator * 4) / denominator;
  }

  /** Bar starts from 0 up to `duration`, each bar as long as its meter at its start. */
  barLines(duration: number, secondsPerBeat: number): BarLine[] {
    const lines: BarLine[] = [];
    if (!isFiniteNumber(duration) || !isFiniteNumber(secondsPerBeat) || secondsPerBeat <= 0) return lines;
    let time = 0;
    for (let bar = 0; bar < MAX_BARS && time < duration; bar++) {
      const meter = this.at(time);
      lines.push({ bar, time, numerator: meter.numerator, denominator: meter.denominator });
      time += this.beatsPerBarAt(time) * secondsPerBeat;
    }
    return lines;
  }
}
