/**
 * Chord texts: "<primary>+alt+shift+<key>", the primary modifier (Ctrl or Meta) written "cmd" on a
 * Mac and "ctrl" elsewhere. Stored texts may use either word; comparison treats them as one.
 */

export interface KeyLike {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}

const NAMED_KEYS: Record<string, string> = {
  ' ': 'space',
  Spacebar: 'space',
  ArrowUp: 'up',
  ArrowDown: 'down',
  ArrowLeft: 'left',
  ArrowRight: 'right',
  Enter: 'enter',
  Escape: 'escape',
  Esc: 'escape',
  Tab: 'tab',
  Backspace: 'backspace',
  Delete: 'delete',
  Home: 'home',
  End: 'end',
  PageUp: 'pageup',
  PageDown: 'pagedown',
};

const MODIFIER_KEYS = new Set(['Control', 'Meta', 'Alt', 'Shift', 'AltGraph', 'OS']);

export function isMacPlatform(): boolean {
  if (typeof navigator === 'undefined') return false;
  const platform =
    (navigator as { userAgentData?: { platform?: string } }).userAgentData?.platform ?? navigator.platform;
  return /mac|iphone|ipad/i.test(platform);
}

export function chordFromEvent(event: KeyLike, mac = isMacPlatform()): string {
  const parts: string[] = [];
  if (event.ctrlKey || event.metaKey) parts.push(mac ? 'cmd' : 'ctrl');
  if (event.altKey) parts.push('alt');
  if (event.shiftKey) parts.push('shift');
  if (!MODIFIER_KEYS.has(event.key)) parts.push(NAMED_KEYS[event.key] ?? event.key.toLowerCase());
  return parts.join('+');
}

interface ParsedStep {
  primary: boolean;
  alt: boolean;
  shift: boolean;
  key: string;
}

const PRIMARY_WORDS = new Set(['cmd', 'ctrl', 'meta', 'command', 'control', 'mod']);

export function parseStep(step: string): ParsedStep {
  const text = step.trim().toLowerCase();
  // "cmd++" names the plus key: the last "+" is the key, not a separator.
  const plusKey = text.endsWith('++') || text === '+';
  const tokens = (plusKey ? text.slice(0, -1) : text).split('+').filter(Boolean);
  const parsed: ParsedStep = { primary: false, alt: false, shift: false, key: plusKey ? '+' : '' };
  tokens.forEach((token, index) => {
    if (PRIMARY_WORDS.has(token)) parsed.primary = true;
    else if (token === 'alt' || token === 'option') parsed.alt = true;
    else if (token === 'shift') parsed.shift = true;
    else if (index === tokens.length - 1 && !plusKey) parsed.key = token === 'comma' ? ',' : token;
  });
  return parsed;
}

/** A single printable character whose case cannot carry Shift ("?", "+", "1"): Shift is how it is typed. */
function isShiftFreeCharacter(key: string): boolean {
  return [...key].length === 1 && key.toLowerCase() === key.toUpperCase() && key.trim() !== '';
}

/**
 * Whether a defined step answers to a pressed chord: "cmd" and "ctrl" are one primary modifier,
 * "comma" is ",", and a plain character such as "?" matches however it was typed, Shift included.
 * Letters keep Shift apart, so "m" and "shift+m" stay two shortcuts.
 */
export function stepMatches(defined: string, pressed: string): boolean {
  const a = parseStep(defined);
  const b = parseStep(pressed);
  if (a.key !== b.key || a.primary !== b.primary || a.alt !== b.alt) return false;
  return a.shift === b.shift || (!a.shift && !a.primary && !a.alt && isShiftFreeCharacter(a.key));
}

/** Same steps after normalising, for conflict checks between two definitions. */
export function sameSteps(a: readonly string[], b: readonly string[]): boolean {
  if (a.length !== b.length) return false;
  return a.every((step, index) => {
    const x = parseStep(step);
    const y = parseStep(b[index] ?? '');
    return x.key === y.key && x.primary === y.primary && x.alt === y.alt && x.shift === y.shift;
  });
}

export function chordHasModifier(chord: string): boolean {
  const parsed = parseStep(chord);
  return parsed.primary || parsed.alt || parsed.shift;
}

const MAC_NAMES: Record<string, string> = {
  cmd: '⌘',
  ctrl: '⌃',
  alt: '⌥',
  shift: '⇧',
  space: '␣',
  enter: '↵',
  escape: '⎋',
  tab: '⇥',
  backspace: '⌫',
  delete: '⌦',
  up: '↑',
  down: '↓',
  left: '←',
  right: '→',
};

/** Linux and Windows keyboards print words on their modifier keys: "Ctrl+Shift+Z". */
const PC_NAMES: Record<string, string> = {
  cmd: 'Ctrl',
  ctrl: 'Ctrl',
  meta: 'Ctrl',
  command: 'Ctrl',
  control: 'Ctrl',
  mod: 'Ctrl',
  alt: 'Alt',
  option: 'Alt',
  shift: 'Shift',
  escape: 'Esc',
  delete: 'Del',
  up: '↑',
  down: '↓',
  left: '←',
  right: '→',
};

/**
 * One step for display in the platform's own key names: "cmd+shift+z" is "⌘⇧Z" on a Mac and
 * "Ctrl+Shift+Z" on Linux and Windows. Every shortcut shown in the interface goes through here.
 */
export function formatStep(step: string, mac = isMacPlatform()): string {
  const plusKey = step.endsWith('++');
  const parts = (plusKey ? step.slice(0, -1) : step).split('+').filter(Boolean);
  if (plusKey) parts.push('+');
  const names = mac ? MAC_NAMES : PC_NAMES;
  const shown = parts.map((part) => names[part.toLowerCase()] ?? part.charAt(0).toUpperCase() + part.slice(1));
  return shown.join(mac ? '' : '+');
}

/** A whole shortcut for display: its steps in order, "G S" or "Ctrl+K". */
export function formatShortcut(steps: readonly string[], mac = isMacPlatform()): string {
  return steps.map((step) => formatStep(step, mac)).join(' ');
}
