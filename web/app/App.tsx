import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { Tooltip } from 'radix-ui';
import { useEffect } from 'react';
import { createBrowserRouter } from 'react-router';
import { RouterProvider } from 'react-router/dom';
import { Toaster } from 'sonner';
import { ErrorBoundary } from './frame/ErrorBoundary';
import { useTheme, watchTheme } from '../ui/theme/theme';
import { appRoutes } from './routes';
import { createServerStateCache } from './serverState';

/** One server-state cache per page, kept across module reloads during development. */
function serverStateCache(): QueryClient {
  const hot = import.meta.hot?.data as { queryClient?: QueryClient } | undefined;
  const client = hot?.queryClient ?? createServerStateCache();
  if (hot) hot.queryClient = client;
  return client;
}

const queryClient = serverStateCache();

// A data router, so pages can hold a navigation back (the studio's unsaved-changes question).
const router = createBrowserRouter(appRoutes);

function Notices() {
  const { resolved } = useTheme();
  return <Toaster theme={resolved} position="bottom-right" richColors closeButton />;
}

export function App() {
  useEffect(() => watchTheme(), []);
  return (
    <ErrorBoundary>
      <QueryClientProvider client={queryClient}>
        <Tooltip.Provider delayDuration={400}>
          <Notices />
          <RouterProvider router={router} />
        </Tooltip.Provider>
      </QueryClientProvider>
    </ErrorBoundary>
  );
}
