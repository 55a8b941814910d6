import { QueryClient } from '@tanstack/react-query';

const MINUTE_MS = 60_000;

/** The cache of server state the pages read through TanStack Query, with its defaults in one place. */
export function createServerStateCache(): QueryClient {
  return new QueryClient({
    defaultOptions: {
      queries: { staleTime: 5 * MINUTE_MS, gcTime: 10 * MINUTE_MS, retry: 1, refetchOnWindowFocus: false },
    },
  });
}
