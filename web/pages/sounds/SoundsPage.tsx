import { useMemo, useState } from 'react';
import { generationDisplay } from '../../services/backend/generations';
import { useAuth } from '../../services/session/AuthProvider';
import { player } from '../../services/library/player';
import { Button } from '../../ui/Button';
import { EmptyState } from '../../ui/EmptyState';
import { GenerateIcon, LikeIcon, SoundsIcon, UploadIcon, WarningIcon } from '../../ui/icons';
import { IconButton } from '../../ui/IconButton';
import { PlayIcon } from '../../ui/icons';
import { SearchField } from '../../ui/SearchField';
import { Skeleton } from '../../ui/Skeleton';
import { Tabs } from '../../ui/Tabs';
import { PageLayout } from '../layout/PageLayout';
import { useLikedIds, useLikedSounds, useMySounds, useRecentGenerations } from './libraryQueries';
import { useSoundActions } from './soundActions';
import { SoundList, SoundListHeader } from './SoundList';
import { UploadDialog } from './UploadDialog';
import type { SoundRow } from '../../services/backend/library';
import type { ReactNode } from 'react';

function Loading() {
  return (
    <div aria-label="Loading sounds" className="flex flex-col gap-1">
      {Array.from({ length: 6 }, (_, i) => (
        <Skeleton key={i} className="h-11" />
      ))}
    </div>
  );
}

/** A list's loading, failure and empty states around its rows. */
function ListState({
  query,
  empty,
  children,
}: {
  query: { isPending: boolean; isError: boolean; refetch: () => unknown; data?: unknown[] };
  empty: ReactNode;
  children: ReactNode;
}) {
  if (query.isPending) return <Loading />;
  if (query.isError) {
    return (
      <EmptyState
        icon={WarningIcon}
        title="Couldn't load your sounds"
        actions={<Button onClick={() => void query.refetch()}>Try Again</Button>}
      />
    );
  }
  return (query.data ?? []).length === 0 ? empty : children;
}

function matches(sound: SoundRow, search: string): boolean {
  const needle = search.trim().toLowerCase();
  return (
    !needle || [sound.title, sound.description ?? '', ...sound.tags].some((text) => text.toLowerCase().includes(needle))
  );
}

function Generations({ userId }: { userId: string }) {
  const generations = useRecentGenerations(userId, 120);
  const shown = (generations.data ?? []).slice(0, 60);
  return (
    <ListState
      query={generations}
      empty={
        <EmptyState
          icon={GenerateIcon}
          title="No generated tracks yet"
          description="Songs and sounds you generate appear here."
        />
      }
    >
      <ul aria-label="Generated tracks" className="flex flex-col gap-0.5">
        {shown.map((row, index) => {
          const display = generationDisplay(row);
          return (
            <li key={row.id} className="flex items-center gap-3 rounded-md px-2 py-1.5 hover:bg-hover">
              <IconButton
                icon={PlayIcon}
                label={`Play ${display.title}`}
                variant="secondary"
                className="rounded-full"
                onClick={() =>
                  player.setPlaylist(
                    shown.map((g) => ({ id: `gen-${g.id}`, title: generationDisplay(g).title, file_url: g.file_url })),
                    index,
                  )
                }
              />
              <div className="min-w-0 flex-1">
                <div className="truncate text-sm font-medium">{display.title}</div>
                <div className="truncate text-xs text-fg-muted">
                  {[
                    row.model,
                    display.genre,
                    display.bpm && `${display.bpm} BPM`,
                    new Date(row.createdAt).toLocaleDateString(),
                  ]
                    .filter(Boolean)
                    .join(' · ')}
                </div>
              </div>
            </li>
          );
        })}
      </ul>
    </ListState>
  );
}

/** "/sounds": the user's uploads, the sounds they liked and the tracks they generated. */
export function SoundsPage() {
  const { user } = useAuth();
  const userId = user?.id;
  const actions = useSoundActions(userId);
  const mine = useMySounds(userId);
  const liked = useLikedSounds(userId);
  const likedIds = useLikedIds(userId);
  const [search, setSearch] = useState('');
  const [uploading, setUploading] = useState(false);
  const likedSet = likedIds.data ?? new Set<string>();
  const shownMine = useMemo(() => (mine.data ?? []).filter((sound) => matches(sound, search)), [mine.data, search]);

  return (
    <PageLayout
      title="My Sounds"
      actions={
        <Button variant="primary" onClick={() => setUploading(true)}>
          <UploadIcon aria-hidden />
          Upload
        </Button>
      }
    >
      <title>My Sounds · Quorvale</title>
      <div className="mx-auto flex max-w-6xl flex-col gap-4">
        <Tabs
          label="Library"
          tabs={[
            {
              value: 'mine',
              label: `Uploads${mine.data ? ` (${mine.data.length})` : ''}`,
              content: (
                <ListState
                  query={mine}
                  empty={
                    <EmptyState
                      icon={SoundsIcon}
                      title="Your library is empty"
                      description="Upload loops, stems and recordings to play them here and drop them into projects."
                      className="rounded-lg border border-dashed border-line-strong"
                      actions={
                        <Button variant="primary" onClick={() => setUploading(true)}>
                          <UploadIcon aria-hidden />
                          Upload your first sound
                        </Button>
                      }
                    />
                  }
                >
                  <div className="flex flex-col gap-2">
                    <SearchField
                      label="Search my sounds"
                      placeholder="Search titles, descriptions, tags"
                      value={search}
                      onChange={setSearch}
                      className="max-w-sm"
                    />
                    <SoundListHeader />
                    <SoundList
                      label="My sounds"
                      sounds={shownMine}
                      liked={likedSet}
                      userId={userId}
                      actions={actions}
                    />
                  </div>
                </ListState>
              ),
            },
            {
              value: 'liked',
              label: `Liked${liked.data ? ` (${liked.data.length})` : ''}`,
              content: (
                <ListState
                  query={liked}
                  empty={
                    <EmptyState
                      icon={LikeIcon}
                      title="No liked sounds yet"
                      description="Sounds you like on Discover collect here."
                    />
                  }
                >
                  <SoundListHeader />
                  <SoundList
                    label="Liked sounds"
                    sounds={liked.data ?? []}
                    liked={likedSet}
                    userId={userId}
                    actions={actions}
                  />
                </ListState>
              ),
            },
            { value: 'generated', label: 'Generated', content: userId ? <Generations userId={userId} /> : null },
          ]}
        />
      </div>
      <UploadDialog open={uploading} onOpenChange={setUploading} onUploaded={actions.refresh} />
    </PageLayout>
  );
}
