import { describe, expect, it } from 'vitest';
import { chordFromEvent, formatShortcut, formatStep, sameSteps, stepMatches } from './chord';
import { defaultShortcuts, type ActiveContext, type ShortcutDefinition } from './definitions';
import { ShortcutMatcher, type KeyPress } from './matcher';

const key = (k: string, mods: Partial<Record<'ctrlKey' | 'metaKey' | 'altKey' | 'shiftKey', boolean>> = {}) => ({
  key: k,
  ctrlKey: false,
  metaKey: false,
  altKey: false,
  shiftKey: false,
  ...mods,
});

describe('chordFromEvent', () => {
  it.each([
    [key('k', { ctrlKey: true }), false, 'ctrl+k'],
    [key('k', { metaKey: true }), true, 'cmd+k'],
    [key('Z', { ctrlKey: true, shiftKey: true }), false, 'ctrl+shift+z'],
    [key('x', { shiftKey: true, altKey: true, ctrlKey: true }), false, 'ctrl+alt+shift+x'],
    [key(' '), false, 'space'],
    [key('ArrowUp'), false, 'up'],
    [key('PageDown'), false, 'pagedown'],
    [key('Escape'), false, 'escape'],
    [key('?', { shiftKey: true }), false, 'shift+?'],
    [key('\\', { ctrlKey: true }), false, 'ctrl+\\'],
    [key('Control', { ctrlKey: true }), false, 'ctrl'],
    [key('Shift', { shiftKey: true }), false, 'shift'],
  ])('%o on mac=%s → %s', (event, mac, chord) => {
    expect(chordFromEvent(event, mac)).toBe(chord);
  });
});

describe('stepMatches', () => {
  it.each([
    ['cmd+k', 'ctrl+k', true],
    ['ctrl+k', 'cmd+k', true],
    ['cmd+k', 'k', false],
    ['cmd+comma', 'ctrl+,', true],
    ['comma', ',', true],
    ['?', 'shift+?', true],
    ['?', '?', true],
    ['m', 'shift+m', false],
    ['shift+m', 'shift+m', true],
    ['cmd+shift+z', 'ctrl+z', false],
    ['cmd+=', 'ctrl+=', true],
    ['cmd++', 'ctrl+shift++', false],
    ['+', 'shift++', true],
    ['cmd+\\', 'ctrl+\\', true],
    ['alt+?', 'shift+?', false],
  ])('%s answers to %s: %s', (defined, pressed, expected) => {
    expect(stepMatches(defined, pressed)).toBe(expected);
  });

  it('compares definitions after normalising cmd, ctrl and comma', () => {
    expect(sameSteps(['cmd+comma'], ['ctrl+,'])).toBe(true);
    expect(sameSteps(['g', 's'], ['g', 's'])).toBe(true);
    expect(sameSteps(['g', 's'], ['g'])).toBe(false);
    expect(sameSteps(['m'], ['shift+m'])).toBe(false);
  });
});

describe('formatStep', () => {
  it.each([
    ['cmd+shift+z', '⌘⇧Z', 'Ctrl+Shift+Z'],
    ['ctrl+alt+k', '⌃⌥K', 'Ctrl+Alt+K'],
    ['space', '␣', 'Space'],
    ['escape', '⎋', 'Esc'],
    ['up', '↑', '↑'],
    ['comma', 'Comma', 'Comma'],
    ['cmd++', '⌘+', 'Ctrl++'],
    ['home', 'Home', 'Home'],
    ['cmd+\\', '⌘\\', 'Ctrl+\\'],
  ])('%s → %s on a Mac, %s elsewhere', (step, onMac, elsewhere) => {
    expect(formatStep(step, true)).toBe(onMac);
    expect(formatStep(step, false)).toBe(elsewhere);
  });

  it('shows a sequence step by step', () => {
    expect(formatShortcut(['g', 's'], false)).toBe('G S');
    expect(formatShortcut(['cmd+k'], false)).toBe('Ctrl+K');
  });
});

function press(chord: string, timeMs: number, flags: Partial<KeyPress> = {}): KeyPress {
  return {
    chord,
    timeMs,
    composing: false,
    repeat: false,
    handled: false,
    inTextField: false,
    ownedByElement: false,
    ...flags,
  };
}

/** Runs a script of presses against the defaults with actions for the given ids; returns what ran. */
function run(
  presses: KeyPress[],
  {
    context = 'global' as ActiveContext,
    actions = [
      'global.help',
      'nav.discover',
      'nav.generate',
      'nav.settings',
      'audio.playPause',
      'audio.stop',
      'ui.toggleSidebar',
      'audio.mute',
      'timeline.muteTrack',
    ],
    shortcuts = defaultShortcuts() as ShortcutDefinition[],
  } = {},
) {
  const matcher = new ShortcutMatcher();
  return presses.map((p) => matcher.press(p, shortcuts, context, (id) => actions.includes(id)));
}

describe('ShortcutMatcher', () => {
  it.each<[string, KeyPress[], ActiveContext, (string | null)[]]>([
    ['g then d within a second opens Discover', [press('g', 0), press('d', 900)], 'global', [null, 'nav.discover']],
    ['g alone is forgotten after a second', [press('g', 0), press('d', 1200)], 'global', [null, null]],
    [
      'g then x does nothing and clears the buffer',
      [press('g', 0), press('x', 100), press('d', 200)],
      'global',
      [null, null, null],
    ],
    ['g then g opens Generate', [press('g', 0), press('g', 100)], 'global', [null, 'nav.generate']],
    ['g then comma opens Settings', [press('g', 0), press(',', 100)], 'global', [null, 'nav.settings']],
    ['? typed with shift opens help', [press('shift+?', 0)], 'global', ['global.help']],
    ['ctrl+\\ toggles the sidebar on Linux', [press('ctrl+\\', 0)], 'global', ['ui.toggleSidebar']],
    ['cmd+\\ toggles the sidebar on a Mac', [press('cmd+\\', 0)], 'global', ['ui.toggleSidebar']],
    ['space plays in the studio', [press('space', 0)], 'studio', ['audio.playPause']],
    ['space is out of scope on other pages', [press('space', 0)], 'global', [null]],
    [
      'm mutes, shift+m mutes the track',
      [press('m', 0), press('shift+m', 10)],
      'studio',
      ['audio.mute', 'timeline.muteTrack'],
    ],
    [
      'a sequence key after a modifier chord starts fresh',
      [press('g', 0), press('ctrl+\\', 10), press('d', 20)],
      'global',
      [null, 'ui.toggleSidebar', null],
    ],
    [
      'a modifier alone does not break a sequence',
      [press('g', 0), press('shift', 10), press('d', 20)],
      'global',
      [null, null, 'nav.discover'],
    ],
  ])('%s', (_name, presses, context, expected) => {
    const outcomes = run(presses, { context });
    expect(outcomes.map((o) => (o.kind === 'run' ? o.id : null))).toEqual(expected);
  });

  it.each<[string, Partial<KeyPress>, string]>([
    ['composition', { composing: true }, 'ignore'],
    ['auto-repeat', { repeat: true }, 'ignore'],
    ['handled elsewhere', { handled: true }, 'ignore'],
    ['owned by a focused button', { ownedByElement: true }, 'ignore'],
    ['typed in a text field', { inTextField: true }, 'ignore'],
  ])('space in the studio is left alone when %s', (_name, flags, kind) => {
    expect(run([press('space', 0, flags)], { context: 'studio' })[0]?.kind).toBe(kind);
  });

  it.each([
    ['ctrl+s', 'block'],
    ['ctrl+p', 'block'],
    ['ctrl+,', 'block'],
    ['ctrl+\\', 'ignore'],
    ['s', 'ignore'],
  ])('in a text field %s → %s', (chord, kind) => {
    expect(run([press(chord, 0, { inTextField: true })])[0]?.kind).toBe(kind);
  });

  it('runs nothing for a definition without an action, and skips disabled ones', () => {
    const shortcuts = defaultShortcuts().map((s) => (s.id === 'nav.discover' ? { ...s, enabled: false } : s));
    expect(run([press('g', 0), press('d', 10)], { shortcuts }).at(-1)).toEqual({ kind: 'ignore' });
    expect(run([press('ctrl+k', 0)]).at(-1)).toEqual({ kind: 'ignore' });
  });

  it('finds a reassigned sequence and no longer the old one', () => {
    const shortcuts = defaultShortcuts().map((s) => (s.id === 'nav.discover' ? { ...s, keys: ['ctrl+shift+d'] } : s));
    expect(run([press('g', 0), press('d', 10)], { shortcuts }).at(-1)).toEqual({ kind: 'ignore' });
    expect(run([press('ctrl+shift+d', 0)], { shortcuts })[0]).toEqual({ kind: 'run', id: 'nav.discover' });
  });
});
