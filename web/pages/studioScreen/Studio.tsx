import { useState } from 'react';
import { useNavigate } from 'react-router';
import type { ChainOwner } from '../../studio/edit/effectChain';
import { projectIdOf, useStudio } from '../../studio/store/studioStore';
import { addTrack } from '../../studio/store/trackActions';
import { Button } from '../../ui/Button';
import { classes } from '../../ui/classes';
import { EmptyState } from '../../ui/EmptyState';
import { IconButton } from '../../ui/IconButton';
import { AddIcon, EffectsIcon, GenerateIcon, ImportAudioIcon, WaveformIcon } from '../../ui/icons';
import { AddTrackMenu } from './AddTrackMenu';
import { EffectsView } from './effects/EffectsView';
import { HistoryControls } from './HistoryControls';
import { MixerView } from './mixer/MixerView';
import { PresenceBar } from './presence/PresenceBar';
import { ProjectMenu } from './projectMenu/ProjectMenu';
import { SaveControls } from './save/SaveControls';
import { ShareButton } from './share/ShareDialog';
import { STUDIO_VIEWS, type StudioView } from './studioViews';
import { TrackList } from './TrackList';
import { useAudioImport } from './useAudioImport';
import { useGeneratedTrackHandoff } from './useGeneratedTrackHandoff';
import { useLeaveGuard } from './useLeaveGuard';
import { useStudioView } from './useStudioView';
import { useUndoKeys } from './useUndoKeys';

function ViewSwitcher({ view, onSwitch }: { view: StudioView; onSwitch: (view: StudioView) => void }) {
  return (
    <div role="tablist" aria-label="Studio view" className="flex gap-0.5 rounded-md border border-line bg-canvas p-0.5">
      {STUDIO_VIEWS.map(([id, label]) => (
        <button
          key={id}
          type="button"
          role="tab"
          id={`studio-tab-${id}`}
          aria-selected={id === view}
          aria-controls={`studio-view-${id}`}
          onClick={() => onSwitch(id)}
          className={classes(
            'h-6 rounded px-2.5 text-xs font-medium',
            id === view ? 'bg-raised text-fg shadow-sm' : 'text-fg-muted hover:text-fg',
          )}
        >
          {label}
        </button>
      ))}
    </div>
  );
}

/** What an empty project offers: somewhere to start, each choice doing it at once. */
function EmptyProject({ onImport }: { onImport: () => void }) {
  const navigate = useNavigate();
  return (
    <EmptyState
      icon={WaveformIcon}
      title="Start your song"
      description="Add a track to record or arrange on, bring in audio you already have, or let the AI generate a song to build on."
      actions={
        <>
          <Button variant="primary" onClick={() => addTrack('audio')}>
            <AddIcon aria-hidden />
            Add a track
          </Button>
          <Button onClick={onImport}>
            <ImportAudioIcon aria-hidden />
            Import audio
          </Button>
          <Button onClick={() => void navigate('/generate')}>
            <GenerateIcon aria-hidden />
            Generate a song
          </Button>
        </>
      }
    />
  );
}

interface ViewProps {
  view: StudioView;
  onImport: () => void;
  effectsOwner: ChainOwner;
  onOpenEffects: (owner: ChainOwner) => void;
}

function ViewContent({ view, onImport, effectsOwner, onOpenEffects }: ViewProps) {
  const empty = useStudio((s) => s.project.tracks.length === 0);
  if (view === 'arrangement')
    return empty ? (
      <EmptyProject onImport={onImport} />
    ) : (
      <TrackList onOpenEffects={(trackId) => onOpenEffects({ trackId })} />
    );
  if (view === 'fx') return <EffectsView owner={effectsOwner} onOwnerChange={onOpenEffects} />;
  if (view === 'mixer') return <MixerView />;
  const label = STUDIO_VIEWS.find(([id]) => id === view)?.[1];
  return (
    <EmptyState
      title={`The ${label} view is not available yet.`}
      description="The arrangement view holds the project's tracks until then."
    />
  );
}

/** The studio: one open project, its views, track menu and edit history. */
export function Studio() {
  const projectId = useStudio(projectIdOf);
  const name = useStudio((s) => s.project.name);
  const unsaved = useStudio((s) => s.hasUnsavedChanges);
  const navigate = useNavigate();
  const { view, visited, switchView } = useStudioView(projectId);
  const [effectsOwner, setEffectsOwner] = useState<ChainOwner>('master');
  const openEffects = (owner: ChainOwner) => {
    setEffectsOwner(owner);
    switchView('fx');
  };
  const audioImport = useAudioImport();
  useUndoKeys();
  useLeaveGuard(unsaved);
  useGeneratedTrackHandoff();

  return (
    <div className="flex h-full min-h-[calc(100vh-3rem)] flex-col bg-canvas text-fg">
      <header className="flex flex-wrap items-center gap-x-3 gap-y-2 border-b border-line bg-panel px-3 py-2">
        <h2 className="max-w-64 truncate text-sm font-semibold" title={name}>
          {name}
        </h2>
        {unsaved && (
          <span className="text-xs text-warning-text" role="status">
            Unsaved changes
          </span>
        )}
        <ViewSwitcher view={view} onSwitch={switchView} />
        <div className="ml-auto flex items-center gap-2">
          <PresenceBar />
          <SaveControls />
          <ShareButton />
          <ProjectMenu />
        </div>
      </header>
      <div role="toolbar" aria-label="Edit" className="flex items-center gap-1 border-b border-line bg-panel px-3 py-1">
        <HistoryControls />
        <span className="mx-1 h-5 w-px bg-line" aria-hidden />
        <AddTrackMenu />
        <IconButton icon={ImportAudioIcon} label="Import audio" onClick={audioImport.open} />
        <IconButton icon={GenerateIcon} label="Generate a song" onClick={() => void navigate('/generate')} />
        <span className="mx-1 h-5 w-px bg-line" aria-hidden />
        <IconButton icon={EffectsIcon} label="Master effects" onClick={() => openEffects('master')} />
        {audioImport.chooser}
      </div>
      {visited.map((id) => (
        <section
          key={id}
          role="tabpanel"
          id={`studio-view-${id}`}
          aria-labelledby={`studio-tab-${id}`}
          hidden={id !== view}
          className="min-h-0 flex-1 overflow-auto"
        >
          <ViewContent view={id} onImport={audioImport.open} effectsOwner={effectsOwner} onOpenEffects={openEffects} />
        </section>
      ))}
    </div>
  );
}
