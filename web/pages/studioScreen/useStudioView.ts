import { useCallback, useState } from 'react';
import { useSearchParams } from 'react-router';
import { initialView, viewStorageKey, type StudioView } from './studioViews';

interface ViewState {
  projectId: string;
  view: StudioView;
  /** Views opened since this project was opened; they stay mounted so their state survives switching. */
  visited: StudioView[];
}

/** The current studio view of a project, kept in the address and in local storage. */
export function useStudioView(projectId: string) {
  const [params, setParams] = useSearchParams();
  const [state, setState] = useState<ViewState>(() => {
    const view = initialView(params.get('view'), projectId, localStorage);
    return { projectId, view, visited: [view] };
  });

  // Another id: the address's view still holds when the same project got its stored id on its
  // first save; a project opened anew starts from what it remembers.
  let current = state;
  if (state.projectId !== projectId) {
    const view = initialView(params.get('view'), projectId, localStorage);
    current = { projectId, view, visited: [view] };
    setState(current);
  }

  const switchView = useCallback(
    (view: StudioView) => {
      setState((s) => ({ ...s, view, visited: s.visited.includes(view) ? s.visited : [...s.visited, view] }));
      try {
        localStorage.setItem(viewStorageKey(projectId), view);
      } catch {
        // Not remembered this time; the address still carries the view.
      }
      setParams(
        (p) => {
          const next = new URLSearchParams(p);
          next.set('view', view);
          return next;
        },
        { replace: true },
      );
    },
    [projectId, setParams],
  );

  return { view: current.view, visited: current.visited, switchView };
}
