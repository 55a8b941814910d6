import '../../app/index.css';
import { Link, Outlet } from 'react-router';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { page, userEvent } from 'vitest/browser';
import { DialogHost } from '../../ui/dialogs/DialogHost';
import { Studio } from '../../pages/studioScreen/Studio';
import { KeyboardShortcutsProvider } from '../../services/shortcuts/KeyboardShortcutsProvider';
import { createDefaultProject, createTrack } from '../../studio/model/factories';
import type { Track } from '../../studio/model/types';
import { readStoredRow } from '../../studio/model/read';
import { loadProject, markSaved, setStoredRow, studioStore } from '../../studio/store/studioStore';
import { cleanup, renderRoutes } from './render';

// Screenshots taken here are artefacts for people to look at, written to web/test-results/ (git-ignored);
// none is compared against a stored image.

/** The studio as the frame routes it: beside the dialog host, with a link to another page. */
function showStudio(address: string) {
  return renderRoutes(
    [
      {
        element: (
          <>
            <Outlet />
            <DialogHost />
          </>
        ),
        children: [
          {
            path: '/studio',
            element: (
              <KeyboardShortcutsProvider userId={undefined}>
                <Studio />
                <input aria-label="Notes field" />
                <Link to="/dashboard">Dashboard</Link>
              </KeyboardShortcutsProvider>
            ),
          },
          { path: '/dashboard', element: <h1>Dashboard</h1> },
          { path: '/generate', element: <h1>Generate</h1> },
        ],
      },
    ],
    address,
  );
}

function openStudio(address = '/studio', tracks: Track[] = []) {
  const project = { ...createDefaultProject(), name: 'Night Drive', tracks };
  loadProject(project);
  return { router: showStudio(address) };
}

async function addFromMenu(item: string): Promise<void> {
  await page.getByRole('button', { name: 'Add track', exact: true }).click();
  await page.getByRole('menuitem', { name: item }).click();
}

const trackRow = (name: string) => page.getByRole('listitem', { name, exact: true });

beforeEach(() => localStorage.clear());
afterEach(() => cleanup());

/** A mono 16-bit WAV of `seconds` of silence, as a file a person would pick. */
function silentWav(name: string, seconds: number, sampleRate = 8000): File {
  const frames = Math.round(seconds * sampleRate);
  const view = new DataView(new ArrayBuffer(44 + frames * 2));
  const text = (offset: number, value: string) =>
    [...value].forEach((char, i) => view.setUint8(offset + i, char.charCodeAt(0)));
  text(0, 'RIFF');
  view.setUint32(4, 36 + frames * 2, true);
  text(8, 'WAVEfmt ');
  view.setUint32(16, 16, true);
  view.setUint16(20, 1, true);
  view.setUint16(22, 1, true);
  view.setUint32(24, sampleRate, true);
  view.setUint32(28, sampleRate * 2, true);
  view.setUint16(32, 2, true);
  view.setUint16(34, 16, true);
  text(36, 'data');
  view.setUint32(40, frames * 2, true);
  return new File([view.buffer], name, { type: 'audio/wav' });
}

describe('empty studio', () => {
  it('offers a track and an audio import, each adding it at once', async () => {
    openStudio();
    const empty = page.getByRole('heading', { name: 'Start your song' });
    await expect.element(empty).toBeVisible();
    await page.screenshot({ path: '../../test-results/studio-empty.png', element: document.body });

    // Both "Import audio" buttons open this chooser; a test cannot answer the system's file dialog.
    await expect.element(page.getByRole('button', { name: 'Import audio' }).first()).toBeVisible();
    await userEvent.upload(page.getByLabelText('Audio files to import'), silentWav('Vocal take.wav', 2.5));
    await expect.element(trackRow('Vocal take')).toBeVisible();
    expect(studioStore.getState().project.tracks[0]?.clips[0]).toMatchObject({ name: 'Vocal take', duration: 2.5 });
    await userEvent.keyboard('{Control>}z{/Control}');
    await expect.element(empty).toBeVisible();

    await page.getByRole('button', { name: 'Add a track' }).click();
    await expect.element(trackRow('Track 1')).toBeVisible();
  });

  it('leads to the Generate page from the empty project and from the toolbar', async () => {
    for (const which of [0, 1]) {
      const { router } = openStudio();
      await page.getByRole('button', { name: 'Generate a song' }).nth(which).click();
      await expect.poll(() => router.state.location.pathname).toBe('/generate');
    }
  });

  it('tells when a chosen file is not audio and adds nothing', async () => {
    openStudio();
    await userEvent.upload(page.getByLabelText('Audio files to import'), new File(['not audio'], 'notes.txt'));
    await expect.element(page.getByText('Could not read "notes.txt" as audio.')).toBeVisible();
    expect(studioStore.getState().project.tracks).toEqual([]);
  });
});

describe('track headers', () => {
  it('light mute and solo while on, and disabled undo looks disabled', async () => {
    openStudio('/studio', [createTrack({ name: 'Drums' })]);
    const undo = page.getByRole('button', { name: 'Undo' });
    await expect.element(undo).toBeDisabled();
    expect(getComputedStyle(undo.element()).opacity).toBe('0.4');

    const mute = page.getByRole('button', { name: 'Mute Drums' });
    const solo = page.getByRole('button', { name: 'Solo Drums' });
    const offColour = getComputedStyle(mute.element()).backgroundColor;
    await mute.click();
    await expect.element(mute).toHaveAttribute('aria-pressed', 'true');
    await expect.element(solo).toHaveAttribute('aria-pressed', 'false');
    // The colour eases in, so wait for it to settle rather than read it mid-transition.
    await expect.poll(() => getComputedStyle(mute.element()).backgroundColor).not.toBe(offColour);
    await solo.click();
    await expect.element(solo).toHaveAttribute('aria-pressed', 'true');
    expect(studioStore.getState().project.tracks[0]).toMatchObject({ muted: true, solo: true });
    await page.screenshot({ path: '../../test-results/studio-track-states.png', element: document.body });
  });
});

describe('studio page', () => {
  it('undoes and redoes by buttons, keys and the history, with each step labelled', async () => {
    await page.viewport(1280, 720);
    openStudio();
    await expect.element(page.getByRole('heading', { name: 'Start your song' })).toBeVisible();
    await expect.element(page.getByRole('button', { name: 'Undo' })).toBeDisabled();

    await addFromMenu('Audio track');
    await addFromMenu('MIDI track');
    await addFromMenu('Reverb Send');
    await expect.element(trackRow('Reverb')).toBeVisible();
    await expect.element(page.getByText('Reverb Send: 2 tracks sending to "Reverb"')).toBeVisible();
    await expect.element(page.getByRole('status').getByText('Unsaved changes')).toBeVisible();
    await page.getByRole('button', { name: 'Add clip' }).first().click();
    await expect.element(page.getByText('New Clip · 0s–8s')).toBeVisible();

    // The button names the step it undoes.
    await page.getByRole('button', { name: 'Undo Add clip' }).click();
    await expect.element(page.getByText('Undone: Add clip')).toBeVisible();
    await expect.element(page.getByText('New Clip · 0s–8s')).not.toBeInTheDocument();

    await userEvent.keyboard('{Control>}z{/Control}');
    await expect.element(page.getByText('Undone: Add Reverb Send')).toBeVisible();
    await expect.element(trackRow('Reverb')).not.toBeInTheDocument();

    await page.screenshot({ path: '../../test-results/studio-history.png', element: document.body });
    await page.getByRole('button', { name: 'History' }).click();
    const history = page.getByRole('menu', { name: 'History' });
    await expect.element(history.getByRole('menuitem', { name: 'Add clip' })).toBeVisible();
    await expect.element(history.getByRole('menuitem', { name: 'Add Reverb Send' })).toBeVisible();
    await expect.element(history.getByRole('menuitem', { name: 'Add midi track' })).toBeVisible();
    await page.screenshot({ path: '../../test-results/studio-history-menu.png' });
    await history.getByRole('menuitem', { name: 'Add audio track' }).click();
    await expect.element(trackRow('Track 1')).not.toBeInTheDocument();
    await expect.element(page.getByText('Undone: Add audio track')).toBeVisible();

    await userEvent.keyboard('{Control>}y{/Control}');
    await expect.element(trackRow('Track 1')).toBeVisible();
    await userEvent.keyboard('{Control>}{Shift>}z{/Shift}{/Control}');
    await expect.element(trackRow('Track 2')).toBeVisible();
    await expect.element(page.getByText('Redone: Add midi track')).toBeVisible();
    await page.getByRole('button', { name: 'Redo Add Reverb Send' }).click();
    await expect.element(trackRow('Reverb')).toBeVisible();
    expect(studioStore.getState().redoEntries.map((e) => e.description)).toEqual(['Add clip']);
  });

  it('leaves Ctrl+Z to a text field that has focus', async () => {
    openStudio();
    await addFromMenu('Audio track');
    await page.getByRole('textbox', { name: 'Notes field' }).fill('draft');
    await userEvent.keyboard('{Control>}z{/Control}');
    await expect.element(trackRow('Track 1')).toBeVisible();
    expect(studioStore.getState().undoEntries).toHaveLength(1);
  });

  it('remembers the view per project and takes the address view first', async () => {
    // A stored project, named by the address as the studio shows it.
    const projectId = crypto.randomUUID();
    loadProject({ ...createDefaultProject(), name: 'Night Drive' }, readStoredRow(projectId, {}));
    showStudio(`/studio?project=${projectId}`);
    await expect.element(page.getByRole('tab', { name: 'Arrangement' })).toHaveAttribute('aria-selected', 'true');
    await page.getByRole('tab', { name: 'Mixer' }).click();
    await expect.element(page.getByRole('tab', { name: 'Mixer' })).toHaveAttribute('aria-selected', 'true');
    expect(localStorage.getItem(`qv_studio_view_${projectId}`)).toBe('mixer');

    cleanup();
    loadProject({ ...studioStore.getState().project }, studioStore.getState().storedRow);
    showStudio(`/studio?project=${projectId}`);
    await expect.element(page.getByRole('tab', { name: 'Mixer' })).toHaveAttribute('aria-selected', 'true');

    openStudio('/studio?view=session');
    await expect.element(page.getByRole('tab', { name: 'Session' })).toHaveAttribute('aria-selected', 'true');
  });

  it('keeps the view when a first save gives the project its stored id', async () => {
    openStudio();
    await page.getByRole('tab', { name: 'Mixer' }).click();
    setStoredRow(readStoredRow(crypto.randomUUID(), {}));
    await expect.element(page.getByRole('tab', { name: 'Mixer' })).toHaveAttribute('aria-selected', 'true');
  });

  it('asks before leaving while there are unsaved changes', async () => {
    openStudio();
    const leave = () => {
      const event = new Event('beforeunload', { cancelable: true });
      window.dispatchEvent(event);
      return event.defaultPrevented;
    };
    expect(leave()).toBe(false);
    await addFromMenu('Group');
    await expect.element(trackRow('Group 1')).toBeVisible();
    expect(leave()).toBe(true);
  });

  it('asks before a link leaves unsaved changes: Stay keeps the project, Leave goes', async () => {
    const { router } = openStudio();
    await addFromMenu('Audio track');
    const question = page.getByRole('dialog', { name: 'Leave the studio?' });

    await page.getByRole('link', { name: 'Dashboard' }).click();
    await expect.element(question).toBeVisible();
    await expect.element(question.getByText('Your unsaved changes will be lost.')).toBeVisible();
    await question.getByRole('button', { name: 'Stay' }).click();
    await expect.element(question).not.toBeInTheDocument();
    expect(router.state.location.pathname).toBe('/studio');
    await expect.element(page.getByRole('heading', { name: 'Night Drive' })).toBeVisible();
    await expect.element(trackRow('Track 1')).toBeVisible();
    expect(studioStore.getState().hasUnsavedChanges).toBe(true);

    // Switching the view only rewrites the studio's own address: no question.
    await page.getByRole('tab', { name: 'Mixer' }).click();
    await expect.element(page.getByRole('tab', { name: 'Mixer' })).toHaveAttribute('aria-selected', 'true');
    expect(router.state.location.search).toBe('?view=mixer');
    await expect.element(question).not.toBeInTheDocument();

    await page.getByRole('link', { name: 'Dashboard' }).click();
    await question.getByRole('button', { name: 'Leave' }).click();
    await expect.element(page.getByRole('heading', { name: 'Dashboard' })).toBeVisible();
    expect(router.state.location.pathname).toBe('/dashboard');
  });

  it('asks before the address opens another project, and not at all once nothing is unsaved', async () => {
    const { router } = openStudio();
    await addFromMenu('Audio track');
    const question = page.getByRole('dialog', { name: 'Leave the studio?' });
    void router.navigate('/studio?project=other');
    await expect.element(question).toBeVisible();
    await userEvent.keyboard('{Escape}');
    await expect.element(question).not.toBeInTheDocument();
    expect(router.state.location.search).toBe('');

    markSaved();
    await expect.element(page.getByRole('status').getByText('Unsaved changes')).not.toBeInTheDocument();
    await page.getByRole('link', { name: 'Dashboard' }).click();
    await expect.element(page.getByRole('heading', { name: 'Dashboard' })).toBeVisible();
    await expect.element(question).not.toBeInTheDocument();
  });

  it('refuses a 33rd track with a notice', async () => {
    openStudio(
      '/studio',
      Array.from({ length: 31 }, (_, i) => createTrack({ name: `Track ${i + 1}` })),
    );
    await addFromMenu('Audio track');
    await expect.element(trackRow('Track 32')).toBeVisible();
    await addFromMenu('Bus track');
    await expect.element(page.getByText('Maximum of 32 tracks reached')).toBeVisible();
    expect(studioStore.getState().project.tracks).toHaveLength(32);
  });
});
