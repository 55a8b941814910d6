/** The address of the built interface served for this run (set by the global setup). */
export function appUrl(path: string): string {
  const base = process.env.QUORVALE_E2E_APP_URL;
  if (!base) throw new Error('the end-to-end global setup did not run');
  return new URL(path, base).toString();
}
