import { useStudio } from '../../studio/store/studioStore';
import { AddTrackMenu } from './AddTrackMenu';
import { HistoryControls } from './HistoryControls';
import { PresenceBar } from './presence/PresenceBar';
import { ProjectMenu } from './projectMenu/ProjectMenu';
import { SaveControls } from './save/SaveControls';
import { ShareButton } from './share/ShareDialog';
import { STUDIO_VIEWS, type StudioView } from './studioViews';
import { TrackList } from './TrackList';
import { useLeaveGuard } from './useLeaveGuard';
import { useStudioView } from './useStudioView';
import { useUndoKeys } from './useUndoKeys';

function ViewSwitcher({ view, onSwitch }: { view: StudioView; onSwitch: (view: StudioView) => void }) {
  return (
    <div role="tablist" aria-label="Studio view" className="flex gap-0.5 rounded bg-neutral-900 p-0.5">
      {STUDIO_VIEWS.map(([id, label]) => (
        <button
          key={id}
          type="button"
          role="tab"
          id={`studio-tab-${id}`}
          aria-selected={id === view}
          aria-controls={`studio-view-${id}`}
          onClick={() => onSwitch(id)}
          className={`rounded px-3 py-1 text-sm focus-visible:outline-2 focus-visible:outline-sky-400 ${
            id === view ? 'bg-neutral-700 text-white' : 'text-neutral-400 hover:text-neutral-100'
          }`}
        >
          {label}
        </button>
      ))}
    </div>
  );
}

function ViewContent({ view }: { view: StudioView }) {
  if (view === 'arrangement') return <TrackList />;
  const label = STUDIO_VIEWS.find(([id]) => id === view)?.[1];
  return <p className="p-8 text-center text-neutral-400">The {label} view is not available yet.</p>;
}

/** The studio: one open project, its views, track menu and edit history. */
export function Studio() {
  const projectId = useStudio((s) => s.project.id);
  const name = useStudio((s) => s.project.name);
  const unsaved = useStudio((s) => s.hasUnsavedChanges);
  const { view, visited, switchView } = useStudioView(projectId);
  useUndoKeys();
  useLeaveGuard(unsaved);

  return (
    <div className="flex min-h-[calc(100vh-6rem)] flex-col rounded border border-neutral-800 bg-neutral-950 text-neutral-100">
      <header className="flex flex-wrap items-center gap-3 border-b border-neutral-800 px-4 py-2">
        <h2 className="text-lg font-semibold">{name}</h2>
        {unsaved && (
          <span className="text-xs text-amber-300" role="status">
            Unsaved changes
          </span>
        )}
        <ViewSwitcher view={view} onSwitch={switchView} />
        <div className="ml-auto flex items-center gap-2">
          <SaveControls />
          <HistoryControls />
          <AddTrackMenu />
          <ProjectMenu />
          <PresenceBar />
          <ShareButton />
        </div>
      </header>
      {visited.map((id) => (
        <section
          key={id}
          role="tabpanel"
          id={`studio-view-${id}`}
          aria-labelledby={`studio-tab-${id}`}
          hidden={id !== view}
          className="min-h-0 flex-1 overflow-auto"
        >
          <ViewContent view={id} />
        </section>
      ))}
    </div>
  );
}
