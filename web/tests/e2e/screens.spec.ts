import { expect, test, type Page } from '@playwright/test';
import { createAccount, freshEmail, signInThroughPage } from './accounts';
import {
  openPage,
  seriousViolations,
  SIGNED_IN_PAGES,
  SIGNED_OUT_PAGES,
  SIZES,
  THEMES,
  useThemeOnLoad,
  type PageVisit,
  type ThemeName,
} from './pages';

/*
 * Every page in the dark and light themes at the desktop window's default size and at its minimum:
 * the screenshots under test-results/screens/ are artefacts for people to look at, never compared
 * with stored pictures. Each page also passes axe-core without serious or critical findings.
 */

// Two window sizes and an accessibility pass for each of about ten pages.
test.describe.configure({ timeout: 300_000 });

async function visitAll(page: Page, pages: PageVisit[], theme: ThemeName): Promise<void> {
  const findings: string[] = [];
  for (const visit of pages) {
    await test.step(visit.name, async () => {
      for (const size of SIZES) {
        await page.setViewportSize(size);
        await openPage(page, visit);
        // Fonts and lazy icons settle before the picture.
        await page.evaluate(() => document.fonts.ready);
        await page.screenshot({ path: `test-results/screens/${visit.name}-${theme}-${size.width}x${size.height}.png` });
      }
      findings.push(...(await seriousViolations(page)).map((finding) => `${visit.path} [${theme}]: ${finding}`));
    });
  }
  expect(findings).toEqual([]);
}

for (const theme of THEMES) {
  test(`signed-out pages in the ${theme} theme`, async ({ page }) => {
    await useThemeOnLoad(page, theme);
    await visitAll(page, SIGNED_OUT_PAGES, theme);
  });

  test(`signed-in pages in the ${theme} theme`, async ({ page }) => {
    const email = freshEmail(`screens-${theme}`);
    const id = await createAccount(email);
    await useThemeOnLoad(page, theme);
    // The first-run guide has pictures of its own (new visitor test); here it stays out of the pages' way.
    await page.addInitScript((key) => localStorage.setItem(key, 'done'), `qv_first_run_v1:${id}`);
    await signInThroughPage(page, email);
    await visitAll(page, SIGNED_IN_PAGES, theme);
  });
}
