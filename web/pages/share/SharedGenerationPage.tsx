import { useQuery } from '@tanstack/react-query';
import { Link, useParams } from 'react-router';
import { generationDisplay, publicGeneration } from '../../services/backend/generations';
import { isLibrarySoundId } from '../../services/backend/library';
import { player, usePlayer } from '../../services/library/player';
import { shareLink } from '../../services/library/shareLinks';
import { Button, buttonClasses } from '../../ui/Button';
import { EmptyState } from '../../ui/EmptyState';
import { LinkIcon, PauseIcon, PlayIcon, WarningIcon, WaveformIcon } from '../../ui/icons';
import { formatClock } from '../../ui/clock';
import { Spinner } from '../../ui/Spinner';
import { PublicHeader } from '../layout/PublicHeader';
import { copyLink } from '../sounds/copyLink';
import { playable } from '../sounds/playable';
import { PlayerBar } from '../sounds/PlayerBar';

function Unavailable({ reason }: { reason: string }) {
  return (
    <EmptyState
      icon={WarningIcon}
      title="Track unavailable"
      description={reason}
      actions={
        <Link to="/discover" className={buttonClasses('primary')}>
          Explore Quorvale
        </Link>
      }
    />
  );
}

/** "/s/:id": a published generation, playable by anyone, signed in or not. */
export function SharedGenerationPage() {
  const { id = '' } = useParams();
  const valid = isLibrarySoundId(id);
  const generation = useQuery({
    queryKey: ['shared-generation', id],
    enabled: valid,
    retry: false,
    queryFn: async () => {
      const row = await publicGeneration(id);
      if (!row?.resultUrl) return null;
      const [signed] = await playable([{ file_url: row.resultUrl }]);
      return { row, url: signed?.file_url ?? row.resultUrl };
    },
  });
  const playing = usePlayer((state) => state.currentTrack?.id === `gen-${id}` && state.isPlaying);

  let body;
  if (!id) body = <Unavailable reason="Missing track id" />;
  else if (!valid) body = <Unavailable reason="This link is invalid." />;
  else if (generation.isPending) body = <Spinner className="mx-auto" />;
  else if (!generation.data) body = <Unavailable reason="This track is private or no longer available." />;
  else {
    const { row, url } = generation.data;
    const display = generationDisplay(row);
    const track = { id: `gen-${row.id}`, title: display.title, file_url: url };
    const facts = [
      row.model,
      new Date(row.createdAt).toLocaleDateString(undefined, { month: 'short', day: 'numeric', year: 'numeric' }),
      display.duration && formatClock(display.duration),
      display.genre,
      display.bpm && `${display.bpm} BPM`,
      display.key,
    ].filter(Boolean);
    body = (
      <article className="flex gap-6">
        <title>{`${display.title} — Quorvale`}</title>
        <link rel="canonical" href={`/s/${row.id}`} />
        <div className="flex size-40 shrink-0 items-center justify-center overflow-hidden rounded-lg border border-line bg-raised">
          {display.cover ? (
            <img src={display.cover} alt="" className="size-full object-cover" />
          ) : (
            <WaveformIcon aria-hidden className="size-12 text-fg-subtle" />
          )}
        </div>
        <div className="flex min-w-0 flex-col gap-2">
          <h1 className="text-2xl font-semibold">{display.title}</h1>
          <p className="text-sm text-fg-muted">{facts.join(' · ')}</p>
          {row.prompt && <p className="text-sm text-fg">{row.prompt}</p>}
          <div className="mt-2 flex gap-2">
            <Button
              variant="primary"
              size="lg"
              onClick={() => (playing ? player.pause() : player.setPlaylist([track]))}
            >
              {playing ? <PauseIcon aria-hidden /> : <PlayIcon aria-hidden />}
              {playing ? 'Pause' : 'Play'}
            </Button>
            <Button size="lg" onClick={() => void copyLink(shareLink('generation', row.id), display.title)}>
              <LinkIcon aria-hidden />
              Copy link
            </Button>
          </div>
        </div>
      </article>
    );
  }

  return (
    <div className="flex min-h-screen flex-col bg-canvas text-fg">
      <PublicHeader back={{ to: '/discover', label: 'Discover' }} />
      <main id="main-content" className="mx-auto flex w-full max-w-3xl flex-1 flex-col gap-3 px-6 py-12">
        {body}
      </main>
      <PlayerBar />
    </div>
  );
}
