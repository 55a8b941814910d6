import { useEffect } from 'react';
import { useSearchParams } from 'react-router';
import { openProject } from '../../../studio/persistence/openProject';
import { setProjectAddressUpdater } from '../../../studio/persistence/saveProject';

/**
 * Opens the project named by the address's `project` parameter whenever it changes, and lets a
 * first save put the new project's id there (through the router, so the address and the router
 * agree), so that a reload reopens it.
 */
export function useProjectFromAddress(): void {
  const [params, setParams] = useSearchParams();
  const id = params.get('project');

  useEffect(() => {
    void openProject(id).then((outcome) => {
      if (outcome !== 'invalid') return;
      setParams(
        (current) => {
          const next = new URLSearchParams(current);
          next.delete('project');
          return next;
        },
        { replace: true },
      );
    });
  }, [id, setParams]);

  useEffect(() => {
    setProjectAddressUpdater((projectId) =>
      setParams(
        (current) => {
          const next = new URLSearchParams(current);
          next.set('project', projectId);
          return next;
        },
        { replace: true },
      ),
    );
    return () => setProjectAddressUpdater(null);
  }, [setParams]);
}
