import { Suspense, type ReactNode } from 'react';
import { Outlet } from 'react-router';
import { KeyboardShortcutsProvider } from '../../services/shortcuts/KeyboardShortcutsProvider';
import { Spinner } from '../../ui/Spinner';
import { DialogHost } from '../../ui/dialogs/DialogHost';
import { CommandPalette } from '../palette/CommandPalette';
import { CommandPaletteProvider } from '../../ui/palette/CommandPaletteProvider';
import { AuthProvider, useAuth } from '../../services/session/AuthProvider';
import { ErrorBoundary } from './ErrorBoundary';
import { FrameShortcuts } from './FrameShortcuts';
import { ConsentBanner, HealthBanners } from './HealthBanners';
import { ProjectSwitcher } from './ProjectSwitcher';
import { ShortcutsHelpDialog } from './ShortcutsHelpDialog';
import { UsageWatch } from './UsageWatch';

function ShortcutsForUser({ children }: { children: ReactNode }) {
  const { user } = useAuth();
  return <KeyboardShortcutsProvider userId={user?.id}>{children}</KeyboardShortcutsProvider>;
}

function Loading() {
  return (
    <div className="flex min-h-screen items-center justify-center gap-2 text-fg-muted" role="status">
      <Spinner /> Loading...
    </div>
  );
}

/**
 * The frame around every page: session, shortcuts, palette and dialogs. It is the root route, so
 * everything in it can use the router (navigation shortcuts, the palette, leave confirmations).
 */
export function FrameLayout() {
  return (
    <AuthProvider>
      <ShortcutsForUser>
        <CommandPaletteProvider>
          <a
            href="#main-content"
            className="sr-only z-50 rounded bg-accent px-3 py-2 text-white focus:not-sr-only focus:fixed focus:top-2 focus:left-2"
          >
            Skip to main content
          </a>
          <HealthBanners />
          <ErrorBoundary>
            <Suspense fallback={<Loading />}>
              <Outlet />
            </Suspense>
          </ErrorBoundary>
          <FrameShortcuts />
          <CommandPalette />
          <ShortcutsHelpDialog />
          <ProjectSwitcher />
          <DialogHost />
          <ConsentBanner />
          <UsageWatch />
        </CommandPaletteProvider>
      </ShortcutsForUser>
    </AuthProvider>
  );
}
