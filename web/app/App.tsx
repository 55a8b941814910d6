import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { Tooltip } from 'radix-ui';
import { useEffect, type ReactNode } from 'react';
import { BrowserRouter } from 'react-router';
import { Toaster } from 'sonner';
import { KeyboardShortcutsProvider } from '../services/shortcuts/KeyboardShortcutsProvider';
import { DialogHost } from './dialogs/DialogHost';
import { ErrorBoundary } from './frame/ErrorBoundary';
import { FrameShortcuts } from './frame/FrameShortcuts';
import { ProjectSwitcher } from './frame/ProjectSwitcher';
import { ShortcutsHelpDialog } from './frame/ShortcutsHelpDialog';
import { useTheme, watchTheme } from './frame/theme';
import { CommandPalette } from './palette/CommandPalette';
import { CommandPaletteProvider } from './palette/CommandPaletteProvider';
import { AppRoutes } from './routes';
import { AuthProvider, useAuth } from './session/AuthProvider';

const MINUTE_MS = 60_000;

/** One server-state cache per page, kept across module reloads during development. */
function serverStateCache(): QueryClient {
  const hot = import.meta.hot?.data as { queryClient?: QueryClient } | undefined;
  const client =
    hot?.queryClient ??
    new QueryClient({
      defaultOptions: {
        queries: { staleTime: 5 * MINUTE_MS, gcTime: 10 * MINUTE_MS, retry: 1, refetchOnWindowFocus: false },
      },
    });
  if (hot) hot.queryClient = client;
  return client;
}

const queryClient = serverStateCache();

function Notices() {
  const { resolved } = useTheme();
  return <Toaster theme={resolved} position="bottom-right" richColors closeButton />;
}

function ShortcutsForUser({ children }: { children: ReactNode }) {
  const { user } = useAuth();
  return <KeyboardShortcutsProvider userId={user?.id}>{children}</KeyboardShortcutsProvider>;
}

export function App() {
  useEffect(() => watchTheme(), []);
  return (
    <ErrorBoundary>
      <QueryClientProvider client={queryClient}>
        <Tooltip.Provider delayDuration={400}>
          <Notices />
          <BrowserRouter>
            <AuthProvider>
              <ShortcutsForUser>
                <CommandPaletteProvider>
                  <AppRoutes />
                  <FrameShortcuts />
                  <CommandPalette />
                  <ShortcutsHelpDialog />
                  <ProjectSwitcher />
                  <DialogHost />
                </CommandPaletteProvider>
              </ShortcutsForUser>
            </AuthProvider>
          </BrowserRouter>
        </Tooltip.Provider>
      </QueryClientProvider>
    </ErrorBoundary>
  );
}
