import '../../app/index.css';
import { Link, Outlet } from 'react-router';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { page, userEvent } from 'vitest/browser';
import { DialogHost } from '../../ui/dialogs/DialogHost';
import { Studio } from '../../pages/studioScreen/Studio';
import { KeyboardShortcutsProvider } from '../../services/shortcuts/KeyboardShortcutsProvider';
import { createDefaultProject, createTrack } from '../../studio/model/factories';
import type { Track } from '../../studio/model/types';
import { adjustProjectQuietly, loadProject, markSaved, studioStore } from '../../studio/store/studioStore';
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
        ],
      },
    ],
    address,
  );
}

function openStudio(address = '/studio', tracks: Track[] = []) {
  const project = { ...createDefaultProject(), name: 'Night Drive', tracks };
  loadProject(project);
  return { projectId: project.id, router: showStudio(address) };
}

async function addFromMenu(item: string): Promise<void> {
  await page.getByRole('button', { name: '+ Add track' }).click();
  await page.getByRole('menuitem', { name: item }).click();
}

const trackRow = (name: string) => page.getByRole('listitem', { name, exact: true });

beforeEach(() => localStorage.clear());
afterEach(() => cleanup());

describe('studio page', () => {
  it('undoes and redoes by buttons, keys and the history, with each step labelled', async () => {
    await page.viewport(1280, 720);
    openStudio();
    await expect.element(page.getByText('No tracks yet. Add one from “Add track”.')).toBeVisible();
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
    const { projectId } = openStudio();
    await expect.element(page.getByRole('tab', { name: 'Arrangement' })).toHaveAttribute('aria-selected', 'true');
    await page.getByRole('tab', { name: 'Mixer' }).click();
    await expect.element(page.getByRole('tab', { name: 'Mixer' })).toHaveAttribute('aria-selected', 'true');
    expect(localStorage.getItem(`qv_studio_view_${projectId}`)).toBe('mixer');

    cleanup();
    loadProject({ ...studioStore.getState().project });
    showStudio('/studio');
    await expect.element(page.getByRole('tab', { name: 'Mixer' })).toHaveAttribute('aria-selected', 'true');

    openStudio('/studio?view=session');
    await expect.element(page.getByRole('tab', { name: 'Session' })).toHaveAttribute('aria-selected', 'true');
  });

  it('keeps the view when a first save gives the project its stored id', async () => {
    openStudio();
    await page.getByRole('tab', { name: 'Mixer' }).click();
    adjustProjectQuietly((draft) => void (draft.id = crypto.randomUUID()));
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
