import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { playwright } from '@vitest/browser-playwright';
import { execFileSync } from 'node:child_process';
import { defineConfig } from 'vitest/config';
import { captureDownloads, nextDownload } from './tests/browser/commands.ts';
import { chromiumLaunchArgs, chromiumPath } from './tests/chromium.ts';

// Absolute asset paths: the desktop shell serves dist/ at app://localhost/ and falls back
// to index.html for every route, so relative paths would break on nested routes.
/** The build's revision, as reports name it: QUORVALE_REVISION, else the checkout's commit. */
function revision(): string {
  if (process.env.QUORVALE_REVISION) return process.env.QUORVALE_REVISION;
  try {
    return execFileSync('git', ['rev-parse', '--short=12', 'HEAD'], { encoding: 'utf8' }).trim();
  } catch {
    return '0';
  }
}

export default defineConfig({
  base: '/',
  define: { __QUORVALE_REVISION__: JSON.stringify(revision()) },
  plugins: [react(), tailwindcss()],
  server: { host: '127.0.0.1', port: 8080, strictPort: true },
  preview: { host: '127.0.0.1' },
  // Pre-bundled up front: a re-optimisation in the middle of a browser run would load a second
  // copy of React into the page.
  optimizeDeps: {
    include: [
      'react',
      'react/jsx-runtime',
      'react/jsx-dev-runtime',
      'react-dom',
      'react-dom/client',
      'react-router',
      'react-router/dom',
      'sonner',
      'zustand',
      'zustand/vanilla',
      'immer',
      '@tanstack/react-query',
      'signalsmith-stretch',
    ],
  },
  build: { outDir: 'dist', emptyOutDir: true },
  test: {
    projects: [
      {
        extends: true,
        test: {
          name: 'unit',
          environment: 'node',
          include: ['{app,services,audio,studio,ui,pages,fuzz}/**/*.test.ts'],
        },
      },
      {
        // Fuzzing runs only when asked for (`make fuzz`), for FUZZ_SECONDS; the unit project replays
        // its corpora.
        extends: true,
        test: {
          name: 'fuzz',
          environment: 'node',
          include: ['fuzz/**/*.fuzz.ts'],
          testTimeout: 0,
        },
      },
      {
        extends: true,
        test: {
          name: 'shell',
          environment: 'node',
          include: ['tests/shell/**/*.test.ts'],
        },
      },
      {
        extends: true,
        test: {
          name: 'browser',
          include: ['tests/browser/**/*.test.{ts,tsx}'],
          globalSetup: ['tests/browser/backend.setup.ts'],
          // Test files share the origin's storage; one at a time keeps them from clearing each other's.
          fileParallelism: false,
          browser: {
            enabled: true,
            headless: true,
            screenshotFailures: false,
            provider: playwright({
              launchOptions: { executablePath: chromiumPath, args: chromiumLaunchArgs },
            }),
            instances: [{ browser: 'chromium' }],
            commands: { captureDownloads, nextDownload },
          },
        },
      },
    ],
  },
});
