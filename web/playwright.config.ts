import { defineConfig } from '@playwright/test';
import { chromiumLaunchArgs, chromiumPath } from './tests/chromium.ts';
import { VISITOR_STATE } from './tests/e2e/app.ts';

/** End-to-end: the built interface served as the web edition, beside a real local backend. */
export default defineConfig({
  testDir: 'tests/e2e',
  globalSetup: './tests/e2e/global.setup.ts',
  fullyParallel: false,
  workers: 1,
  retries: 0,
  timeout: 60_000,
  reporter: [['list']],
  outputDir: 'test-results',
  use: {
    browserName: 'chromium',
    headless: true,
    launchOptions: { executablePath: chromiumPath, args: chromiumLaunchArgs },
    trace: 'off',
    storageState: VISITOR_STATE,
  },
});
