import { expect, test } from '@playwright/test';
import { appUrl } from './app';
import { signedUpAccount, signInThroughPage } from './accounts';

// Screenshots taken here are artefacts for people to look at, written to web/test-results/ (git-ignored);
// none is compared against a stored image.

test.use({ deviceScaleFactor: 2 });

test('a clip is faded, shaped, turned down, reversed and pitched from its handles and menu, and undone', async ({
  page,
}) => {
  const me = await signedUpAccount('clips');
  // The first-run guide is marked seen, so it stays out of the pictures.
  await page.addInitScript((key) => localStorage.setItem(key, 'done'), `qv_first_run_v1:${me.id}`);
  await signInThroughPage(page, me.email);
  await page.setViewportSize({ width: 1440, height: 900 });
  await page.goto(appUrl('/studio?view=arrangement'));
  await page.getByRole('button', { name: 'Add track', exact: true }).click();
  await page.getByRole('menuitem', { name: 'Audio track' }).click();
  await page.getByRole('button', { name: 'Add clip' }).click();
  const clip = page.getByRole('listitem', { name: 'Clip New Clip' });
  await expect(clip).toBeVisible();

  // Drag the fade-in handle 32 px right: 2 s at 16 px a second.
  const fadeIn = clip.getByRole('slider', { name: 'Fade in of New Clip' });
  const box = await fadeIn.boundingBox();
  if (!box) throw new Error('the fade-in handle is not laid out');
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width / 2 + 16, box.y + box.height / 2);
  await page.mouse.move(box.x + box.width / 2 + 32, box.y + box.height / 2);
  await page.mouse.up();
  await expect(fadeIn).toHaveAttribute('aria-valuetext', '2s');

  // The fade-out by keyboard, a tenth of a second a step.
  const fadeOut = clip.getByRole('slider', { name: 'Fade out of New Clip' });
  await fadeOut.focus();
  for (let i = 0; i < 15; i++) await page.keyboard.press('ArrowRight');
  await expect(fadeOut).toHaveAttribute('aria-valuetext', '1.5s');

  await clip.getByRole('button', { name: 'Fade-in shape of New Clip' }).click();
  await page.getByRole('menuitemradio', { name: 'Equal power' }).click();
  await expect(clip.getByRole('button', { name: 'Fade-in shape of New Clip' })).toHaveAttribute(
    'title',
    'Fade-in shape of New Clip: Equal power',
  );

  const gain = clip.getByRole('slider', { name: 'Clip gain of New Clip' });
  await expect(gain).toHaveAttribute('aria-valuetext', '0.0 dB');
  await gain.focus();
  for (let i = 0; i < 4; i++) await page.keyboard.press('ArrowDown');
  await expect(gain).toHaveAttribute('aria-valuetext', '-2.0 dB');

  await clip.getByRole('button', { name: 'Clip menu for New Clip' }).click();
  await page.getByRole('menuitemcheckbox', { name: 'Reverse' }).click();
  await clip.getByRole('button', { name: 'Clip menu for New Clip' }).click();
  await page.getByRole('menuitem', { name: 'Pitch up a semitone' }).click();
  await expect(clip).toContainText('◀ New Clip · 0s–8s · +1 st');

  await clip.getByRole('button', { name: 'Clip menu for New Clip' }).click();
  await expect(page.getByRole('menu', { name: 'Clip menu for New Clip' })).toBeVisible();
  await page.screenshot({ path: 'test-results/clip-menu.png' });
  await page.keyboard.press('Escape');
  await clip.getByRole('button', { name: 'Fade-out shape of New Clip' }).click();
  await page.screenshot({ path: 'test-results/clip-fade-shape-menu.png' });
  await page.keyboard.press('Escape');
  await clip.screenshot({ path: 'test-results/clip-handles.png' });

  await page.keyboard.press('Control+z');
  await expect(page.getByText('Undone: Pitch-shift clip')).toBeVisible();
  await expect(clip).not.toContainText('+1 st');
});
