import type { Section, SongPlan } from '../plan.js';
import type { Random } from '../random.js';
import type { DrumHit } from './score.js';
import { eighthAt } from './time.js';

/** Kick and snare steps (eighths 0–7 of a bar) of each groove. */
const GROOVES = {
  'four-on-the-floor': { kick: [0, 2, 4, 6], snare: [2, 6] },
  backbeat: { kick: [0, 4], snare: [2, 6] },
  'boom-bap': { kick: [0, 3, 5], snare: [2, 6] },
  'half-time': { kick: [0, 3], snare: [4] },
  brushes: { kick: [0, 4], snare: [2, 6] },
} as const;

/**
 * One bar of drums. Every beat carries at least a soft kick or snare, so the pulse stays audible
 * in every section; the last bar of a section ends in a fill and a new section opens with a crash.
 */
export function drumBar(plan: SongPlan, section: Section, bar: number, random: Random): DrumHit[] {
  const barStart = (section.startBar + bar) * plan.barSeconds;
  const v = (0.55 + 0.45 * section.energy) * (0.75 + 0.25 * plan.energy);
  const hits: DrumHit[] = [];
  if (plan.style.drums === 'none') {
    for (let beat = 0; beat < 4; beat++)
      hits.push({ sound: 'kick', at: barStart + beat * plan.beatSeconds, velocity: (beat === 0 ? 0.45 : 0.3) * v });
    return hits;
  }
  const groove = GROOVES[plan.style.drums];
  const fill = bar === section.bars - 1 && section.bars >= 4 && section.name !== 'outro';
  for (let step = 0; step < 8; step++) {
    const at = eighthAt(plan, barStart, step);
    const onBeat = step % 2 === 0;
    const kick = (groove.kick as readonly number[]).includes(step);
    const snare = (groove.snare as readonly number[]).includes(step);
    if (kick) hits.push({ sound: 'kick', at, velocity: 0.95 * v });
    if (snare) hits.push({ sound: plan.style.drums === 'brushes' ? 'brush' : 'snare', at, velocity: 0.8 * v });
    if (onBeat && !kick && !snare) hits.push({ sound: 'kick', at, velocity: 0.4 * v });
    if (fill && step >= 5)
      hits.push({ sound: 'snare', at: at + plan.beatSeconds / 4, velocity: (0.35 + 0.1 * (step - 5)) * v });
    // Hats: eighths, open on the off-beats of four-on-the-floor, sparse in intros.
    if (section.name === 'intro' && !onBeat) continue;
    const open = plan.style.drums === 'four-on-the-floor' && !onBeat && section.energy >= 0.6;
    const accent = onBeat ? 0.7 : 0.45 + 0.1 * random.next();
    hits.push({ sound: open ? 'open-hat' : 'hat', at, velocity: accent * v });
  }
  if (bar === 0 && section.name !== 'intro' && section.energy >= 0.6)
    hits.push({ sound: 'crash', at: barStart, velocity: 0.6 * v });
  return hits;
}
