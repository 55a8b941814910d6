import { chordHasModifier, parseStep, stepMatches } from './chord';
import type { ActiveContext, ShortcutDefinition } from './definitions';

/** How long a started sequence ("g" then "s") waits for its next key. */
export const SEQUENCE_TIMEOUT_MS = 1000;

/** A key press as the matcher sees it; the DOM adapter fills the flags from the event and focus. */
export interface KeyPress {
  chord: string;
  composing: boolean;
  repeat: boolean;
  /** Someone else already handled it (default prevented). */
  handled: boolean;
  /** Focus is in a text field, text area, list box or editable element. */
  inTextField: boolean;
  /** A focused button-like control or an open dialog, menu or list owns this key. */
  ownedByElement: boolean;
  timeMs: number;
}

export type MatchOutcome =
  | { kind: 'ignore' }
  /** Block the browser's own action only. */
  | { kind: 'block' }
  | { kind: 'run'; id: string };

/** Browser actions blocked even while typing: save page, print and the settings shortcut. */
const GUARDED_IN_TEXT = new Set(['s', 'p', ',']);

export function inScope(shortcut: ShortcutDefinition, context: ActiveContext): boolean {
  return shortcut.enabled && (!shortcut.context || shortcut.context === context || shortcut.global === true);
}

function stepsMatch(keys: readonly string[], pressed: readonly string[]): boolean {
  return keys.length === pressed.length && keys.every((step, index) => stepMatches(step, pressed[index] ?? ''));
}

/**
 * Matches key presses against the shortcuts in scope. Holds the sequence buffer between presses;
 * a buffer older than the sequence timeout is forgotten before the next press is read.
 */
export class ShortcutMatcher {
  private buffer: string[] = [];
  private lastPressMs = 0;

  press(
    press: KeyPress,
    shortcuts: readonly ShortcutDefinition[],
    context: ActiveContext,
    hasAction: (id: string) => boolean,
  ): MatchOutcome {
    if (press.composing || press.repeat || press.handled) return { kind: 'ignore' };
    if (press.inTextField) {
      const step = parseStep(press.chord);
      return step.primary && GUARDED_IN_TEXT.has(step.key) ? { kind: 'block' } : { kind: 'ignore' };
    }
    const key = parseStep(press.chord).key;
    // A modifier pressed alone names no key and neither starts nor breaks a sequence.
    if (press.ownedByElement || !key) return { kind: 'ignore' };

    if (press.timeMs - this.lastPressMs > SEQUENCE_TIMEOUT_MS) this.buffer = [];
    this.lastPressMs = press.timeMs;
    const candidates = shortcuts.filter((shortcut) => inScope(shortcut, context));
    const runnable = (keys: readonly string[]) =>
      candidates.find((shortcut) => stepsMatch(shortcut.keys, keys) && hasAction(shortcut.id));

    if (chordHasModifier(press.chord) || key === 'space' || key === 'escape') {
      const match = runnable([press.chord]);
      if (match) return this.run(match.id);
    }

    this.buffer.push(press.chord);
    const match = runnable(this.buffer);
    if (match) return this.run(match.id);
    const pending = candidates.some(
      (shortcut) =>
        shortcut.keys.length > this.buffer.length &&
        stepsMatch(shortcut.keys.slice(0, this.buffer.length), this.buffer),
    );
    if (!pending) this.buffer = [];
    return { kind: 'ignore' };
  }

  reset(): void {
    this.buffer = [];
  }

  private run(id: string): MatchOutcome {
    this.buffer = [];
    return { kind: 'run', id };
  }
}
