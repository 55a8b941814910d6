/** The library pages' server state: every key starts with "sounds", so one change refetches them all. */
import { useInfiniteQuery, useQuery } from '@tanstack/react-query';
import { recentGenerations } from '../../services/backend/generations';
import { likedSoundIds, listPublicSounds, listUserSounds, soundsByIds } from '../../services/backend/library';
import { DISCOVER_PAGE_SIZE, type DiscoverFilters } from '../../services/library/discoverFilters';
import { playable } from './playable';

export function useMySounds(userId: string | undefined) {
  return useQuery({
    queryKey: ['sounds', 'mine', userId],
    queryFn: async () => playable(await listUserSounds(userId ?? '')),
    enabled: Boolean(userId),
  });
}

/** The ids of the sounds the user liked, as a set for the cards. */
export function useLikedIds(userId: string | undefined) {
  return useQuery({
    queryKey: ['sounds', 'liked', 'ids', userId],
    queryFn: async () => new Set(await likedSoundIds(userId ?? '')),
    enabled: Boolean(userId),
  });
}

export function useLikedSounds(userId: string | undefined) {
  return useQuery({
    queryKey: ['sounds', 'liked', 'rows', userId],
    queryFn: async () => playable(await soundsByIds(await likedSoundIds(userId ?? ''))),
    enabled: Boolean(userId),
  });
}

/** Discover: 24 sounds a page, further pages on demand, back to the first whenever the filters change. */
export function useDiscover(filters: DiscoverFilters) {
  return useInfiniteQuery({
    queryKey: ['sounds', 'discover', filters],
    initialPageParam: 0,
    queryFn: async ({ pageParam }) => {
      const page = await listPublicSounds(filters, pageParam, DISCOVER_PAGE_SIZE);
      return { ...page, sounds: await playable(page.sounds) };
    },
    getNextPageParam: (last, pages) =>
      last.total > pages.reduce((loaded, page) => loaded + page.sounds.length, 0) ? pages.length : undefined,
  });
}

export function useRecentGenerations(userId: string | undefined, read: number) {
  return useQuery({
    queryKey: ['sounds', 'generations', userId, read],
    queryFn: async () => {
      const rows = await recentGenerations(userId ?? '', read);
      const signed = await playable(rows.map((row) => ({ ...row, file_url: row.resultUrl ?? '' })));
      return signed;
    },
    enabled: Boolean(userId),
  });
}
