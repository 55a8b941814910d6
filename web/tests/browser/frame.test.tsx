import { useEffect } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { page, userEvent } from 'vitest/browser';
import { DialogHost } from '../../ui/dialogs/DialogHost';
import { DOUBLE_TONE, scheduleTone } from '../../audio/tones';
import { showConfirm, showPrompt } from '../../ui/dialogs/dialogQueue';
import {
  KeyboardShortcutsProvider,
  useKeyboardShortcuts,
  useShortcut,
} from '../../services/shortcuts/KeyboardShortcutsProvider';
import { cleanup, render } from './render';

afterEach(() => {
  cleanup();
  localStorage.clear();
});

describe('dialog host', () => {
  it('serves requests one at a time in arrival order; Escape cancels', async () => {
    render(<DialogHost />);
    const first = showConfirm({ title: 'Delete track?', destructive: true, confirmText: 'Delete' });
    const second = showPrompt({ title: 'Rename project', defaultValue: 'Demo' });
    await expect.element(page.getByRole('dialog', { name: 'Delete track?' })).toBeVisible();
    await expect.element(page.getByRole('dialog', { name: 'Rename project' })).not.toBeInTheDocument();

    await userEvent.keyboard('{Escape}');
    expect(await first).toBe(false);

    const field = page.getByRole('textbox', { name: 'Rename project' });
    await expect.element(field).toHaveValue('Demo');
    await userEvent.fill(field, 'Live set');
    await userEvent.keyboard('{Enter}');
    expect(await second).toBe('Live set');
  });

  it('resolves at once when no host exists', async () => {
    expect(await showConfirm({ title: 'Nobody listens' })).toBe(false);
    expect(await showPrompt({ title: 'Nobody listens' })).toBeNull();
  });
});

function Studio({ played }: { played: string[] }) {
  const { setCurrentContext } = useKeyboardShortcuts();
  useEffect(() => {
    setCurrentContext('studio');
    return () => setCurrentContext('global');
  }, [setCurrentContext]);
  useShortcut(
    {
      id: 'audio.playPause',
      name: 'Play/Pause',
      description: 'Toggle audio playback',
      keys: ['space'],
      category: 'audio',
      context: 'studio',
    },
    () => played.push('play'),
  );
  return (
    <>
      <button onClick={() => played.push('button')}>Add track</button>
      <input aria-label="Track name" />
    </>
  );
}

describe('shortcuts in the page', () => {
  it('leaves Space to a keyboard-focused button and to text fields; elsewhere it plays', async () => {
    const played: string[] = [];
    render(
      <KeyboardShortcutsProvider userId={undefined}>
        <Studio played={played} />
      </KeyboardShortcutsProvider>,
    );
    await expect.element(page.getByRole('button', { name: 'Add track' })).toBeVisible();
    await userEvent.keyboard(' ');
    await expect.poll(() => played).toEqual(['play']);

    await userEvent.tab();
    await expect.element(page.getByRole('button', { name: 'Add track' })).toHaveFocus();
    await userEvent.keyboard(' ');
    await expect.poll(() => played).toEqual(['play', 'button']);

    await userEvent.click(page.getByRole('textbox', { name: 'Track name' }));
    await userEvent.keyboard(' ');
    expect(played).toEqual(['play', 'button']);
  });
});

describe('confirmation tones', () => {
  it('the double tone: 659.25 Hz, a gap, then 880 Hz, never above the peak with its overtone', async () => {
    const rate = 48_000;
    const context = new OfflineAudioContext(1, rate * 0.5, rate);
    scheduleTone(context, DOUBLE_TONE, 0);
    const samples = (await context.startRendering()).getChannelData(0);
    const window = (fromSeconds: number, toSeconds: number) => samples.subarray(fromSeconds * rate, toSeconds * rate);
    const peak = (part: Float32Array) => part.reduce((max, value) => Math.max(max, Math.abs(value)), 0);
    /** Sine plus its octave at 0.35 crosses zero exactly twice per period of the fundamental. */
    const frequency = (part: Float32Array) => {
      let crossings = 0;
      for (let i = 1; i < part.length; i++) if ((part[i - 1] ?? 0) < 0 !== (part[i] ?? 0) < 0) crossings++;
      return crossings / 2 / (part.length / rate);
    };

    expect(peak(samples)).toBeLessThanOrEqual(0.08 * 1.35);
    expect(peak(window(0.01, 0.05))).toBeGreaterThan(0.03);
    expect(frequency(window(0.02, 0.12))).toBeCloseTo(659.25, -1);
    expect(peak(window(0.2, 0.229))).toBeLessThan(1e-3);
    expect(frequency(window(0.25, 0.35))).toBeCloseTo(880, -1);
    expect(peak(window(0.45, 0.5))).toBe(0);
  });
});
