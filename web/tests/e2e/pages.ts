import AxeBuilder from '@axe-core/playwright';
import { expect, type Locator, type Page } from '@playwright/test';
import { appUrl } from './app';

/** Every page a person can open, for the screenshot and accessibility passes. */

export interface PageVisit {
  /** The file-name part of the page's screenshots. */
  name: string;
  path: string;
  /** What shows once the page has drawn. */
  ready: (page: Page) => Locator;
}

const heading = (name: string | RegExp) => (page: Page) => page.getByRole('heading', { name }).first();

export const SIGNED_OUT_PAGES: PageVisit[] = [
  { name: 'home', path: '/', ready: heading('Generate, arrange and mix music in one studio') },
  { name: 'log-in', path: '/login', ready: heading('Log in to Quorvale') },
  { name: 'sign-up', path: '/signup', ready: heading('Create your account') },
  { name: 'confirm-email', path: '/auth/confirm', ready: heading(/Confirming your email...|Confirmation Failed/) },
  { name: 'reset-password', path: '/reset-password', ready: heading(/Invalid Reset Link|Set New Password/) },
  { name: 'plugin-settings', path: '/settings/plugins', ready: heading(/^Plugins$/) },
  { name: 'shared-project', path: '/play/demo', ready: heading('Shared project') },
  { name: 'shared-generation', path: '/s/demo', ready: heading('Track unavailable') },
  { name: 'information', path: '/features', ready: heading('Features') },
  { name: 'not-found', path: '/no/such/page', ready: heading('Page not found.') },
];

export const SIGNED_IN_PAGES: PageVisit[] = [
  { name: 'dashboard', path: '/dashboard', ready: heading('Your studio awaits') },
  { name: 'studio-empty', path: '/studio', ready: heading('Start your song') },
  { name: 'studio-effects', path: '/studio?view=fx', ready: heading('No effects added') },
  { name: 'generate', path: '/generate', ready: heading('Generate') },
  { name: 'my-sounds', path: '/sounds', ready: heading('My Sounds') },
  { name: 'discover', path: '/discover', ready: heading('Discover') },
  { name: 'agent', path: '/agent', ready: heading('AI Agent') },
  { name: 'ai-musicians', path: '/ai-musicians', ready: heading('AI Musicians') },
  { name: 'teams', path: '/teams', ready: heading('Teams') },
  { name: 'settings', path: '/settings', ready: heading('Settings') },
];

export const THEMES = ['dark', 'light'] as const;
export type ThemeName = (typeof THEMES)[number];

export const SIZES = [
  { width: 1440, height: 900 },
  { width: 1024, height: 640 },
] as const;

/** Chooses the theme the way the theme menu stores it, before the page's own script runs. */
export async function useThemeOnLoad(page: Page, theme: ThemeName): Promise<void> {
  await page.addInitScript((value) => localStorage.setItem('theme', value), theme);
}

export async function openPage(page: Page, visit: PageVisit): Promise<void> {
  await page.goto(appUrl(visit.path));
  await expect(visit.ready(page)).toBeVisible();
}

/** The serious and critical findings of axe-core (WCAG 2 A and AA rules) on what the page shows now. */
export async function seriousViolations(page: Page): Promise<string[]> {
  const result = await new AxeBuilder({ page }).withTags(['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa']).analyze();
  return result.violations
    .filter((violation) => violation.impact === 'serious' || violation.impact === 'critical')
    .map(
      (violation) =>
        `${violation.id} (${violation.impact}): ${violation.help} — ${violation.nodes
          .map((node) => node.target.join(' '))
          .join(', ')}`,
    );
}
