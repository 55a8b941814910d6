import { useQuery } from '@tanstack/react-query';
import type { ReactNode } from 'react';
import { Link } from 'react-router';
import { generationDisplay } from '../../services/backend/generations';
import { soundsByIds } from '../../services/backend/library';
import { recentlyPlayedSounds, useRecentList } from '../../services/browserStorage/recentList';
import { player } from '../../services/library/player';
import { buttonClasses } from '../../ui/Button';
import { IconButton } from '../../ui/IconButton';
import { PlayIcon } from '../../ui/icons';
import { Spinner } from '../../ui/Spinner';
import { useLikedIds, useRecentGenerations } from '../sounds/libraryQueries';
import { playable } from '../sounds/playable';
import { useSoundActions } from '../sounds/soundActions';
import { SoundList } from '../sounds/SoundList';

const SHOWN = 6;

function since(iso: string): string {
  const minutes = Math.max(0, Math.round((Date.now() - Date.parse(iso)) / 60_000));
  if (minutes < 60) return `${minutes} min ago`;
  const hours = Math.round(minutes / 60);
  if (hours < 48) return `${hours} h ago`;
  return `${Math.round(hours / 24)} days ago`;
}

function Section({
  eyebrow,
  title,
  link,
  children,
}: {
  eyebrow: string;
  title: string;
  link: ReactNode;
  children: ReactNode;
}) {
  return (
    <section aria-label={title} className="flex min-w-0 flex-col gap-2 rounded-lg border border-line bg-panel p-4">
      <header className="flex items-baseline justify-between">
        <div>
          <p className="text-2xs font-semibold tracking-wider text-fg-subtle uppercase">{eyebrow}</p>
          <h2 className="text-sm font-semibold">{title}</h2>
        </div>
        {link}
      </header>
      {children}
    </section>
  );
}

/** "Recently played" and "Recently generated"; neither shows when both are empty. */
export function ActivitySections({ userId }: { userId: string }) {
  const ids = useRecentList(recentlyPlayedSounds);
  const played = useQuery({
    queryKey: ['sounds', 'recent', ids.slice(0, SHOWN)],
    queryFn: async () =>
      playable((await soundsByIds(ids.slice(0, SHOWN))).filter((s) => !s.file_url.startsWith('blob:'))),
  });
  const generated = useRecentGenerations(userId, 12);
  const likedIds = useLikedIds(userId);
  const actions = useSoundActions(userId);
  const generations = generated.isError ? [] : (generated.data ?? []).slice(0, SHOWN);
  const sounds = played.data ?? [];

  if (!played.isPending && !generated.isPending && sounds.length === 0 && generations.length === 0) return null;
  return (
    <div className="grid grid-cols-2 gap-4">
      <Section
        eyebrow="Listening"
        title="Recently played"
        link={
          <Link to="/discover" className={buttonClasses('ghost', 'sm')}>
            Discover more
          </Link>
        }
      >
        {played.isPending ? (
          <Spinner />
        ) : sounds.length === 0 ? (
          <p className="text-xs text-fg-subtle">Sounds you play show up here.</p>
        ) : (
          <SoundList
            compact
            label="Recently played sounds"
            sounds={sounds}
            liked={likedIds.data ?? new Set()}
            userId={userId}
            actions={actions}
          />
        )}
      </Section>
      <Section
        eyebrow="Creations"
        title="Recently generated"
        link={
          <Link to="/generate" className={buttonClasses('ghost', 'sm')}>
            Generate more
          </Link>
        }
      >
        {generated.isPending ? (
          <Spinner />
        ) : generations.length === 0 ? (
          <p className="text-xs text-fg-subtle">Your generated songs and sounds show up here.</p>
        ) : (
          <ul aria-label="Recently generated tracks" className="flex flex-col gap-0.5">
            {generations.map((row) => {
              const title = row.prompt.slice(0, 60) || generationDisplay(row).title;
              return (
                <li key={row.id} className="flex items-center gap-3 rounded-md px-2 py-1.5 hover:bg-hover">
                  <IconButton
                    icon={PlayIcon}
                    label={`Play ${title}`}
                    variant="secondary"
                    className="rounded-full"
                    onClick={() => player.setPlaylist([{ id: `gen-${row.id}`, title, file_url: row.file_url }])}
                  />
                  <div className="min-w-0 flex-1">
                    <div className="truncate text-sm">{row.prompt || title}</div>
                    <div className="truncate text-xs text-fg-muted">
                      {[row.model, since(row.createdAt)].filter(Boolean).join(' · ')}
                    </div>
                  </div>
                </li>
              );
            })}
          </ul>
        )}
      </Section>
    </div>
  );
}
