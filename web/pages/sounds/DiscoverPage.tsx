import { useDeferredValue, useMemo, useState } from 'react';
import { useAuth } from '../../services/session/AuthProvider';
import { SOUND_SORTS, type DiscoverFilters, type SoundSort } from '../../services/library/discoverFilters';
import { Button } from '../../ui/Button';
import { EmptyState } from '../../ui/EmptyState';
import { DiscoverIcon, WarningIcon } from '../../ui/icons';
import { SearchField } from '../../ui/SearchField';
import { Select } from '../../ui/Select';
import { Skeleton } from '../../ui/Skeleton';
import { Toggle } from '../../ui/Toggle';
import { PageLayout } from '../layout/PageLayout';
import { useDiscover, useLikedIds } from './libraryQueries';
import { useSoundActions } from './soundActions';
import { SoundList, SoundListHeader } from './SoundList';
import { soundCount } from './soundRules';
import { GENRES } from '../../services/generation/vocabulary';
import { NO_CHOICE, chosen } from './SoundDetailsFields';

/** "/discover": everyone's published sounds, searched, filtered and sorted. */
export function DiscoverPage() {
  const { user } = useAuth();
  const actions = useSoundActions(user?.id);
  const likedIds = useLikedIds(user?.id);
  const [search, setSearch] = useState('');
  const [genre, setGenre] = useState(NO_CHOICE);
  const [sortBy, setSortBy] = useState<SoundSort>('newest');
  const [freeOnly, setFreeOnly] = useState(false);
  const typed = useDeferredValue(search);
  const filters = useMemo<DiscoverFilters>(
    () => ({
      search: typed.trim() || undefined,
      genre: chosen(genre) ?? undefined,
      sortBy,
      ...(freeOnly ? { isFree: true } : {}),
    }),
    [typed, genre, sortBy, freeOnly],
  );
  const discover = useDiscover(filters);
  const sounds = discover.data?.pages.flatMap((page) => page.sounds) ?? [];
  const total = discover.data?.pages[0]?.total ?? 0;

  return (
    <PageLayout title="Discover">
      <title>Discover · Quorvale</title>
      <div className="mx-auto flex max-w-6xl flex-col gap-4">
        <div className="flex flex-wrap items-end gap-3">
          <SearchField
            label="Search sounds"
            placeholder="Search titles, artists, descriptions"
            value={search}
            onChange={setSearch}
            className="w-80"
          />
          <Select
            label="Genre"
            value={genre}
            options={[{ value: NO_CHOICE, label: 'All genres' }, ...GENRES.map((g) => ({ value: g, label: g }))]}
            onValueChange={setGenre}
            className="w-40"
          />
          <Select
            label="Sort by"
            value={sortBy}
            options={Object.entries(SOUND_SORTS).map(([value, sort]) => ({ value, label: sort.label }))}
            onValueChange={(value) => setSortBy(value as SoundSort)}
            className="w-44"
          />
          <div className="pb-1">
            <Toggle label="Free only" checked={freeOnly} onCheckedChange={setFreeOnly} />
          </div>
          <span className="ml-auto pb-2 text-xs text-fg-muted" aria-live="polite">
            {discover.isSuccess ? soundCount(total) : ''}
          </span>
        </div>
        {discover.isPending ? (
          <div aria-label="Loading sounds" className="flex flex-col gap-1">
            {Array.from({ length: 8 }, (_, i) => (
              <Skeleton key={i} className="h-11" />
            ))}
          </div>
        ) : discover.isError ? (
          <EmptyState
            icon={WarningIcon}
            title="Couldn't load sounds"
            description={discover.error instanceof Error ? discover.error.message : undefined}
            actions={<Button onClick={() => void discover.refetch()}>Try Again</Button>}
          />
        ) : sounds.length === 0 ? (
          <EmptyState
            icon={DiscoverIcon}
            title={filters.search || filters.genre || freeOnly ? 'No sounds match' : 'Nothing published yet'}
            description={
              filters.search || filters.genre || freeOnly
                ? 'Try other words or fewer filters.'
                : 'Sounds people publish from their library appear here.'
            }
          />
        ) : (
          <div className="flex flex-col gap-1">
            <SoundListHeader />
            <SoundList
              label="Sounds"
              sounds={sounds}
              liked={likedIds.data ?? new Set()}
              userId={user?.id}
              actions={actions}
            />
            {discover.hasNextPage && (
              <Button
                className="self-center"
                disabled={discover.isFetchingNextPage}
                onClick={() => void discover.fetchNextPage()}
              >
                {discover.isFetchingNextPage ? 'Loading…' : 'Load more'}
              </Button>
            )}
          </div>
        )}
      </div>
    </PageLayout>
  );
}
