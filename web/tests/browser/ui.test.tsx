import { useState } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { page, userEvent } from 'vitest/browser';
import { Button } from '../../ui/Button';
import { Dialog } from '../../ui/Dialog';
import { IconButton } from '../../ui/IconButton';
import { SaveIcon } from '../../ui/icons';
import { Knob } from '../../ui/Knob';
import { TextField } from '../../ui/TextField';
import { cleanup, render } from './render';

afterEach(cleanup);

function DialogExample() {
  const [open, setOpen] = useState(false);
  return (
    <>
      <Button onClick={() => setOpen(true)}>Rename</Button>
      <Dialog
        open={open}
        onOpenChange={setOpen}
        title="Rename project"
        footer={<Button onClick={() => setOpen(false)}>Done</Button>}
      >
        <TextField label="Name" defaultValue="Night Drive" />
      </Dialog>
    </>
  );
}

describe('dialog', () => {
  it('keeps focus inside while open and gives it back to the opener when closed', async () => {
    render(<DialogExample />);
    const opener = page.getByRole('button', { name: 'Rename' });
    await userEvent.click(opener);
    const dialog = page.getByRole('dialog', { name: 'Rename project' });
    await expect.element(dialog).toBeVisible();
    await expect.element(page.getByRole('textbox', { name: 'Name' })).toHaveFocus();

    // Tab cycles through the dialog's three controls and never leaves it.
    const visited = new Set<string>();
    for (let i = 0; i < 6; i += 1) {
      await userEvent.tab();
      const focused = document.activeElement;
      expect(dialog.element().contains(focused)).toBe(true);
      visited.add(focused?.getAttribute('aria-label') ?? focused?.textContent ?? '');
    }
    expect(visited).toEqual(new Set(['Close', 'Done', '']));

    await userEvent.keyboard('{Escape}');
    await expect.element(dialog).not.toBeInTheDocument();
    await expect.element(opener).toHaveFocus();
  });
});

describe('icon button', () => {
  it('is named by its label and shows the label with the shortcut on keyboard focus', async () => {
    render(
      <>
        <Button>Before</Button>
        <IconButton icon={SaveIcon} label="Save" shortcut="Ctrl+S" />
      </>,
    );
    await userEvent.click(page.getByRole('button', { name: 'Before' }));
    await userEvent.tab();
    await expect.element(page.getByRole('button', { name: 'Save' })).toHaveFocus();
    await expect.element(page.getByRole('tooltip')).toHaveTextContent('SaveCtrl+S');
  });

  it('shows a toggle state to assistive technology', async () => {
    render(<IconButton icon={SaveIcon} label="Mute Drums" pressed />);
    await expect.element(page.getByRole('button', { name: 'Mute Drums' })).toHaveAttribute('aria-pressed', 'true');
  });
});

function KnobExample() {
  const [value, setValue] = useState(0);
  return (
    <Knob
      label="Gain"
      value={value}
      onChange={setValue}
      range={{ min: -24, max: 24, step: 0.5 }}
      defaultValue={0}
      format={(v) => `${v > 0 ? '+' : ''}${v} dB`}
    />
  );
}

describe('knob', () => {
  it('answers the slider keys, reads out its value text and resets on double click', async () => {
    render(<KnobExample />);
    const knob = page.getByRole('slider', { name: 'Gain' });
    await userEvent.click(knob);
    await userEvent.keyboard('{ArrowUp}{ArrowUp}{ArrowUp}');
    await expect.element(knob).toHaveAttribute('aria-valuetext', '+1.5 dB');
    await userEvent.keyboard('{End}');
    await expect.element(knob).toHaveAttribute('aria-valuenow', '24');
    await userEvent.keyboard('{PageDown}');
    await expect.element(knob).toHaveAttribute('aria-valuenow', '19');
    await userEvent.dblClick(knob);
    await expect.element(knob).toHaveAttribute('aria-valuetext', '0 dB');
  });
});
