import { expect, test, type Page } from '@playwright/test';
import { appUrl } from './app';
import { signedUpAccount, signInThroughPage } from './accounts';

// Screenshots taken here are artefacts for people to look at, written to web/test-results/ (git-ignored);
// none is compared against a stored image.

test.use({ viewport: { width: 1440, height: 900 } });

const strip = (page: Page, name: string) => page.getByRole('region', { name: `Strip ${name}`, exact: true });

async function addTrack(page: Page, kind: string): Promise<void> {
  await page.getByRole('button', { name: 'Add track', exact: true }).click();
  await page.getByRole('menuitem', { name: kind, exact: true }).click();
}

/** The left and right bar levels a strip's meter drew last, in dB. */
async function meterLevels(page: Page, name: string): Promise<number[]> {
  const level = await page.getByRole('img', { name: `Meter of ${name}` }).getAttribute('data-level');
  return (level ?? '-60 -60').split(' ').map(Number);
}

test('the mixer shows a strip per track with moving meters, a fader drag that undoes, and a new send', async ({
  page,
}) => {
  const me = await signedUpAccount('mixer');
  await page.addInitScript((key) => localStorage.setItem(key, 'done'), `qv_first_run_v1:${me.id}`);
  await signInThroughPage(page, me.email);
  await page.goto(appUrl('/studio?view=mixer'));
  for (let i = 0; i < 7; i++) await addTrack(page, 'Audio track');
  await addTrack(page, 'Bus track');
  await expect(page.getByRole('region', { name: /^Strip / })).toHaveCount(9);
  await expect(strip(page, 'Master')).toBeVisible();

  // The preview plays a test tone on every audio track through the live mixer graph.
  await page.getByRole('button', { name: 'Preview mix' }).click();
  await expect.poll(async () => Math.max(...(await meterLevels(page, 'Track 3')))).toBeGreaterThan(-30);
  await expect.poll(async () => Math.max(...(await meterLevels(page, 'Master')))).toBeGreaterThan(-30);
  const first = await meterLevels(page, 'Track 1');
  await expect.poll(async () => (await meterLevels(page, 'Track 1')).join(' ')).not.toBe(first.join(' '));
  const momentary = page.getByRole('region', { name: 'Loudness' }).getByLabel('Momentary');
  await expect(momentary).toHaveText(/^-?\d+\.\d$/);
  await page.screenshot({ path: 'test-results/mixer-preview.png' });

  // A fader drag is one undo entry.
  const fader = strip(page, 'Track 1').getByRole('slider', { name: 'Volume of Track 1' });
  await expect(fader).toHaveAttribute('aria-valuetext', '80%');
  const box = await fader.boundingBox();
  if (!box) throw new Error('the fader has no box');
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  for (let step = 1; step <= 5; step++)
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2 + step * 10);
  await page.mouse.up();
  await expect(fader).not.toHaveAttribute('aria-valuetext', '80%');
  await page.keyboard.press('Control+z');
  await expect(page.getByText('Undone: Fader Track 1')).toBeVisible();
  await expect(fader).toHaveAttribute('aria-valuetext', '80%');

  // A send from Track 2 to the bus.
  await strip(page, 'Track 2')
    .getByRole('combobox', { name: 'Add send from Track 2' })
    .selectOption({ label: 'Bus 1' });
  await expect(strip(page, 'Track 2').getByRole('slider', { name: 'Send to Bus 1' })).toHaveAttribute(
    'aria-valuetext',
    '50%',
  );
  await expect.poll(async () => Math.max(...(await meterLevels(page, 'Bus 1')))).toBeGreaterThan(-40);
  await page.screenshot({ path: 'test-results/mixer-send.png' });
  await page.getByRole('button', { name: 'Stop preview' }).click();
});
