/** The address of the built interface served for this run (set by the global setup). */
export function appUrl(path: string): string {
  const base = process.env.QUORVALE_E2E_APP_URL;
  if (!base) throw new Error('the end-to-end global setup did not run');
  return new URL(path, base).toString();
}

/**
 * What every test's browser starts with: a visitor who already answered the cookie banner, so the
 * banner never covers what a test clicks. Tests of the banner start from an empty state instead.
 */
export const VISITOR_STATE = new URL('.cache/visitor-state.json', import.meta.url).pathname;
