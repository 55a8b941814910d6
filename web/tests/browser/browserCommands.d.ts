import 'vitest/browser';

declare module 'vitest/browser' {
  interface BrowserCommands {
    captureDownloads: () => Promise<void>;
    nextDownload: () => Promise<{ filename: string; text: string }>;
  }
}
