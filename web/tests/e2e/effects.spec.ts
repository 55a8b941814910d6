import { readFileSync } from 'node:fs';
import { expect, test, type Page } from '@playwright/test';
import { appUrl } from './app';
import { serviceSelect, signedUpAccount, signInThroughPage } from './accounts';
import { seriousViolations } from './pages';

// Screenshots taken here are artefacts for people to look at, written to web/test-results/ (git-ignored);
// none is compared against a stored image.

const chainPanel = (page: Page) => page.getByRole('region', { name: /^Effects Chain: / });
const cards = (page: Page) => chainPanel(page).getByRole('list', { name: 'Inserts' }).locator(':scope > li');
const card = (page: Page, name: string) => chainPanel(page).getByRole('listitem', { name, exact: true });

/** Signs in with the first-run guide already seen, so it stays out of the panel's pictures. */
async function signIn(page: Page, prefix: string): Promise<void> {
  const me = await signedUpAccount(prefix);
  await page.addInitScript((key) => localStorage.setItem(key, 'done'), `qv_first_run_v1:${me.id}`);
  await signInThroughPage(page, me.email);
}

async function pickEffect(page: Page, label: string): Promise<void> {
  await chainPanel(page).getByRole('button', { name: 'Add Effect' }).click();
  const picker = page.getByRole('dialog', { name: 'Add Effect' });
  await picker.getByRole('searchbox', { name: 'Search effects' }).fill(label.slice(0, 4));
  await picker.getByRole('button', { name: label, exact: true }).click();
  await expect(picker).toBeHidden();
}

async function undo(page: Page, description: string): Promise<void> {
  await page.keyboard.press('Control+z');
  await expect(page.getByText(`Undone: ${description}`)).toBeVisible();
}

interface StoredInsert {
  id: string;
  name: string;
  type: string;
  enabled: boolean;
  parameters: Record<string, number>;
  wetGain?: number;
  dryGain?: number;
}

/** What the user sees of the chain: each card's name, bypass state and the EQ gain's text. */
async function seenChain(page: Page) {
  await expect(cards(page)).toHaveCount(2);
  return {
    names: await cards(page).evaluateAll((items) => items.map((item) => item.getAttribute('aria-label'))),
    eqBypassed: await card(page, 'Eq').getByRole('button', { name: 'Enable' }).isVisible(),
    eqGain: await card(page, 'Eq').getByRole('slider', { name: 'Gain' }).getAttribute('aria-valuetext'),
  };
}

test('a track effect chain is built in the panel, undone step by step, saved and reloaded the same', async ({
  page,
}) => {
  await signIn(page, 'effects');
  await page.goto(appUrl('/studio?view=arrangement'));
  await page.getByRole('button', { name: 'Add track', exact: true }).click();
  await page.getByRole('menuitem', { name: 'Audio track', exact: true }).click();

  await page.getByRole('button', { name: 'Effects for Track 1' }).click();
  await expect(page).toHaveURL(/[?&]view=fx/);
  await expect(chainPanel(page)).toHaveAccessibleName('Effects Chain: Track 1');
  await expect(chainPanel(page).getByRole('heading', { name: 'No effects added' })).toBeVisible();
  await expect(chainPanel(page).getByText('Add effects to shape your sound')).toBeVisible();
  await expect(chainPanel(page).getByRole('button', { name: 'Save chain' })).toBeDisabled();

  // The picker lists the groups in the editor's order.
  await chainPanel(page).getByRole('button', { name: 'Add Effect' }).click();
  const picker = page.getByRole('dialog', { name: 'Add Effect' });
  await expect(picker.getByRole('heading', { level: 3 })).toHaveText([
    'EQ & Filter',
    'Dynamics',
    'Reverb & Delay',
    'Modulation',
    'Distortion',
    'Repair',
    'Utility',
    'Metering',
  ]);
  await page.screenshot({ path: 'test-results/effects-picker.png' });
  await page.keyboard.press('Escape');

  await pickEffect(page, 'EQ');
  await pickEffect(page, 'Compressor');
  await expect(cards(page)).toHaveText([/^Eq/, /^Compressor/]);

  const gain = card(page, 'Eq').getByRole('slider', { name: 'Gain' });
  await expect(gain).toHaveAttribute('aria-valuetext', '0.0 dB');
  await gain.focus();
  await page.keyboard.press('PageUp');
  await expect(gain).toHaveAttribute('aria-valuetext', '4.8 dB');

  await card(page, 'Compressor').locator('[data-drag-handle]').dragTo(card(page, 'Eq'));
  await expect(cards(page)).toHaveText([/^Compressor/, /^Eq/]);

  await card(page, 'Eq').getByRole('button', { name: 'Bypass' }).click();
  await expect(card(page, 'Eq').getByRole('button', { name: 'Enable' })).toBeVisible();
  // Dimmed in its drawings, the texts kept readable.
  await expect(card(page, 'Eq').getByRole('slider', { name: 'Gain' }).locator('svg')).toHaveCSS('opacity', '0.4');
  await expect(card(page, 'Compressor').getByRole('slider', { name: 'Ratio' }).locator('svg')).toHaveCSS(
    'opacity',
    '1',
  );
  const built = await seenChain(page);
  expect(built).toEqual({ names: ['Compressor', 'Eq'], eqBypassed: true, eqGain: '4.8 dB' });
  await page.screenshot({ path: 'test-results/effects-chain.png' });
  for (const [width, height] of [
    [1440, 900],
    [1024, 640],
  ] as const) {
    await page.setViewportSize({ width, height });
    await page.screenshot({ path: `test-results/effects-chain-${width}x${height}.png` });
  }
  expect(await seriousViolations(page)).toEqual([]);

  await undo(page, 'Bypass Eq');
  await expect(card(page, 'Eq').getByRole('button', { name: 'Bypass' })).toBeVisible();
  await undo(page, 'Move Compressor');
  await expect(cards(page)).toHaveText([/^Eq/, /^Compressor/]);
  await undo(page, 'Set EQ Gain');
  await expect(gain).toHaveAttribute('aria-valuetext', '0.0 dB');
  await undo(page, 'Add Compressor');
  await expect(cards(page)).toHaveCount(1);
  await undo(page, 'Add EQ');
  await expect(chainPanel(page).getByRole('heading', { name: 'No effects added' })).toBeVisible();
  for (let i = 0; i < 5; i++) await page.keyboard.press('Control+Shift+z');
  expect(await seenChain(page)).toEqual(built);

  await page.getByRole('button', { name: 'Save', exact: true }).click();
  const naming = page.getByRole('dialog', { name: 'Name your project' });
  await naming.getByRole('textbox').fill('Effects Check');
  await naming.getByRole('button', { name: 'Save' }).click();
  await expect(page.getByText('Project created!')).toBeVisible();
  const id = new URL(page.url()).searchParams.get('project') as string;
  const [row] = (await serviceSelect('projects', `id=eq.${id}&select=tracks`)) as {
    tracks: { effects: StoredInsert[] }[];
  }[];
  const stored = row?.tracks[0]?.effects ?? [];
  expect(stored.map((fx) => [fx.type, fx.name, fx.enabled, fx.wetGain, fx.dryGain])).toEqual([
    ['compressor', 'Compressor', true, 1, undefined],
    ['eq', 'Eq', false, 1, undefined],
  ]);
  expect(stored[1]?.parameters).toEqual({ frequency: 1000, gain: 4.8, q: 1 });
  for (const fx of stored) expect(fx.id).toMatch(/^effect-\d+$/);

  await page.reload();
  await expect(page.getByText('Loaded project: Effects Check')).toBeVisible({ timeout: 20_000 });
  await expect(chainPanel(page)).toHaveAccessibleName('Effects Chain: Master');
  await page
    .getByRole('navigation', { name: 'Effect chains' })
    .getByRole('button', { name: /^Track 1/ })
    .click();
  expect(await seenChain(page)).toEqual(built);
  const [again] = (await serviceSelect('projects', `id=eq.${id}&select=tracks`)) as (typeof row)[];
  expect(again?.tracks[0]?.effects).toEqual(stored);
});

test('presets and a saved chain come back as they were, wet only, from the master chain too', async ({ page }) => {
  await signIn(page, 'effect-presets');
  await page.goto(appUrl('/studio?view=arrangement'));
  await page.getByRole('button', { name: 'Master effects' }).click();
  await expect(chainPanel(page)).toHaveAccessibleName('Effects Chain: Master');

  await chainPanel(page).getByRole('button', { name: 'Presets' }).click();
  const presets = page.getByRole('dialog', { name: 'Presets' });
  await expect(presets.getByRole('list', { name: 'Effect Presets' }).getByRole('listitem')).toHaveCount(29);
  await page.screenshot({ path: 'test-results/effects-presets.png' });
  await presets.getByRole('button', { name: /^Master Limiter/ }).click();
  await expect(presets).toBeHidden();
  await pickEffect(page, 'Spectrum');
  await expect(card(page, 'Spectrum analyzer').getByText('Press play to analyse')).toBeVisible();
  // The master chain plays no blend, so its cards offer none.
  await expect(chainPanel(page).getByRole('slider', { name: 'Wet' })).toHaveCount(0);

  await chainPanel(page).getByRole('button', { name: 'Save chain' }).click();
  const naming = page.getByRole('dialog', { name: 'Save effect chain' });
  await expect(naming.getByText('Name this preset so you can reuse the chain later.')).toBeVisible();
  await naming.getByRole('textbox').fill('Master check');
  await naming.getByRole('button', { name: 'Save preset' }).click();
  await expect(page.getByText('Effect chain saved!')).toBeVisible();
  const saved = await page.evaluate(
    () => JSON.parse(localStorage.getItem('quorvale-effect-presets') ?? 'null') as unknown,
  );
  expect(saved).toEqual([
    {
      name: 'Master check',
      effects: [
        {
          type: 'limiter',
          name: 'Master Limiter',
          parameters: { threshold: -1, release: 0.1, ceiling: -0.3 },
          wetGain: 1,
        },
        {
          type: 'spectrum-analyzer',
          name: 'Spectrum analyzer',
          parameters: { fftSize: 2048, smoothing: 0.8, minDb: -90, maxDb: -10 },
          wetGain: 1,
        },
      ],
    },
  ]);

  await page.getByRole('button', { name: 'Add track', exact: true }).click();
  await page.getByRole('menuitem', { name: 'Audio track', exact: true }).click();
  await page
    .getByRole('navigation', { name: 'Effect chains' })
    .getByRole('button', { name: /^Track 1/ })
    .click();
  await chainPanel(page).getByRole('button', { name: 'Presets' }).click();
  await presets.getByRole('tab', { name: 'Saved chains' }).click();
  await presets.getByRole('button', { name: /^Master check/ }).click();
  await expect(cards(page)).toHaveText([/^Master Limiter/, /^Spectrum analyzer/]);
  // Wet only: the effect at 100 %, no dry signal added.
  const limiter = card(page, 'Master Limiter');
  await expect(limiter.getByRole('slider', { name: 'Wet' })).toHaveAttribute('aria-valuenow', '1');
  await expect(limiter.getByRole('slider', { name: 'Dry' })).toHaveAttribute('aria-valuenow', '0');
  await page.screenshot({ path: 'test-results/effects-loaded-chain.png' });
});

test('a plug-in from the catalogue is picked from the Plugins group and shows its parameters', async ({ page }) => {
  const plugin = {
    uid: 'clap:/usr/lib/clap/tape.clap:org.example.tape',
    format: 'clap',
    path: '/usr/lib/clap/tape.clap',
    pluginId: 'org.example.tape',
    name: 'Tape Echo',
    vendor: 'Example',
    version: '1.0.0',
    features: ['audio-effect'],
    audioInputs: 2,
    audioOutputs: 2,
    inputPorts: [{ name: 'Input', channels: 2, isMain: true }],
    outputPorts: [{ name: 'Output', channels: 2, isMain: true }],
    isInstrument: false,
    latencySamples: 32,
    params: [
      { id: '1', name: 'Time', module: 'Echo', min: 0, max: 2000, default: 350, unbounded: false, stepped: false },
      { id: '2', name: 'Heads', module: '', min: 1, max: 4, default: 2, unbounded: false, stepped: true },
    ],
  };
  const catalogue = { version: 1, plugins: [plugin], quarantined: [], failures: {}, searchPaths: [] };
  await page.addInitScript((text) => localStorage.setItem('quorvale.plugins.catalog', text), JSON.stringify(catalogue));
  await signIn(page, 'effect-plugins');
  await page.goto(appUrl('/studio?view=arrangement'));
  await page.getByRole('button', { name: 'Add track', exact: true }).click();
  await page.getByRole('menuitem', { name: 'Audio track', exact: true }).click();
  await page.getByRole('button', { name: 'Effects for Track 1' }).click();

  await chainPanel(page).getByRole('button', { name: 'Add Effect' }).click();
  const plugins = page.getByRole('dialog', { name: 'Add Effect' }).getByRole('region', { name: 'Plugins' });
  await plugins.getByRole('button', { name: 'Tape Echo' }).click();
  const insert = card(page, 'Tape Echo');
  await expect(insert.getByRole('slider', { name: 'Echo / Time' })).toHaveAttribute('aria-valuenow', '350');
  await expect(insert.getByRole('slider', { name: 'Heads' })).toHaveAttribute('aria-valuetext', '2');
  await page.screenshot({ path: 'test-results/effects-plugin.png' });
});

async function openTrackEffects(page: Page, prefix: string): Promise<void> {
  await signIn(page, prefix);
  await page.goto(appUrl('/studio?view=arrangement'));
  await page.getByRole('button', { name: 'Add track', exact: true }).click();
  await page.getByRole('menuitem', { name: 'Audio track', exact: true }).click();
  await page.getByRole('button', { name: 'Effects for Track 1' }).click();
}

test('a dynamic EQ shows its default bands and edits them, each step undone', async ({ page }) => {
  await openTrackEffects(page, 'effect-dyneq');
  await pickEffect(page, 'Dynamic EQ');
  const insert = card(page, 'Dynamic eq');
  const bands = insert.getByRole('table', { name: 'Bands' });
  await expect(bands.getByRole('rowheader')).toHaveText(['80 Hz', '400 Hz', '2.5 kHz', '9.0 kHz']);

  await bands.getByRole('spinbutton', { name: 'Band 3 Freq' }).fill('3300');
  await page.keyboard.press('Enter');
  await expect(bands.getByRole('rowheader').nth(2)).toHaveText('3.3 kHz');
  await bands.getByRole('button', { name: 'Band 4 on' }).click();
  await expect(bands.getByRole('button', { name: 'Band 4 on' })).toHaveText('OFF');
  await page.screenshot({ path: 'test-results/effects-dynamic-eq.png' });
  await insert.screenshot({ path: 'test-results/effects-dynamic-eq-card.png' });

  await undo(page, 'Edit Dynamic eq band 4');
  await expect(bands.getByRole('button', { name: 'Band 4 on' })).toHaveText('ON');
  await undo(page, 'Edit Dynamic eq band 3');
  await expect(bands.getByRole('rowheader').nth(2)).toHaveText('2.5 kHz');
});

test('a web plug-in is added by its address once its developer is approved', async ({ page }) => {
  // Our own few-line module, served as if from another program on this computer.
  const url = 'http://127.0.0.1:9/plugins/half-gain.js';
  const module = readFileSync(new URL('../support/wam/half-gain.js', import.meta.url), 'utf8');
  await page.route(url, (route) =>
    route.fulfill({
      contentType: 'text/javascript',
      headers: { 'Access-Control-Allow-Origin': '*' },
      body: module,
    }),
  );
  await openTrackEffects(page, 'effect-wam');
  await chainPanel(page).getByRole('button', { name: 'Add plugin by URL' }).click();
  const address = page.getByRole('dialog', { name: 'Add plugin by URL' });
  await address.getByRole('textbox').fill(url);
  await address.getByRole('button', { name: 'Add plugin' }).click();

  const approval = page.getByRole('dialog', { name: 'Allow this developer?' });
  await expect(approval).toContainText(
    'Plugins from http://127.0.0.1:9 will run as part of Quorvale, with the same access to your account and projects that Quorvale itself has. Only add plugins from developers you trust. You can remove this permission later in Settings.',
  );
  await page.screenshot({ path: 'test-results/effects-web-plugin-approval.png' });
  await approval.getByRole('button', { name: 'Allow' }).click();

  const insert = card(page, 'Half Gain');
  await expect(insert.getByRole('slider', { name: 'Out / Level Gain' })).toHaveAttribute('aria-valuenow', '0.5');
  const trusted = await page.evaluate(() => localStorage.getItem('quorvale.wam.trustedOrigins'));
  expect(JSON.parse(trusted ?? 'null')).toEqual(['http://127.0.0.1:9']);
  await page.screenshot({ path: 'test-results/effects-web-plugin.png' });

  // Plain http from another computer is refused before anything is fetched.
  await chainPanel(page).getByRole('button', { name: 'Add plugin by URL' }).click();
  await address.getByRole('textbox').fill('http://plugins.example.com/gain.js');
  await address.getByRole('button', { name: 'Add plugin' }).click();
  await expect(
    page.getByText(
      'Plugins must be served over HTTPS. A plugin loaded over plain HTTP can be replaced in transit, and it would run with full access to your account.',
    ),
  ).toBeVisible();
  await expect(cards(page)).toHaveCount(1);
});
