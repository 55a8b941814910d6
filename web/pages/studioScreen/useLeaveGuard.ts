import { useCallback, useEffect, useRef } from 'react';
import { useBlocker, type BlockerFunction } from 'react-router';
import { showConfirm } from '../../ui/dialogs/dialogQueue';
import { projectIdOf, studioStore } from '../../studio/store/studioStore';

/**
 * Whether a move inside the interface drops the open project: another page, or the address naming
 * another project. The studio's own address changes (its view, or the id a first save gives the
 * open project) stay.
 */
export const leavesStudio: BlockerFunction = ({ currentLocation, nextLocation }) => {
  if (currentLocation.pathname !== nextLocation.pathname) return true;
  const next = new URLSearchParams(nextLocation.search).get('project');
  return (
    next !== new URLSearchParams(currentLocation.search).get('project') && next !== projectIdOf(studioStore.getState())
  );
};

/**
 * Asks before the page is left while `active` (unsaved changes, a running export): closing or
 * reloading through the browser's own prompt, moves inside the interface through the frame's
 * confirm dialog.
 */
export function useLeaveGuard(active: boolean): void {
  useEffect(() => {
    if (!active) return;
    const onBeforeUnload = (event: BeforeUnloadEvent) => {
      event.preventDefault();
      // Older engines show the prompt only when a return value is set.
      event.returnValue = '';
    };
    window.addEventListener('beforeunload', onBeforeUnload);
    return () => window.removeEventListener('beforeunload', onBeforeUnload);
  }, [active]);

  const blocker = useBlocker(useCallback<BlockerFunction>((move) => active && leavesStudio(move), [active]));
  // The answer applies to the move held when it comes (a Back press while asking replaces the
  // first); one question at a time, even when effects run twice.
  const held = useRef(blocker);
  const asking = useRef(false);
  useEffect(() => {
    held.current = blocker;
    if (blocker.state !== 'blocked' || asking.current) return;
    asking.current = true;
    void showConfirm({
      title: 'Leave the studio?',
      description: 'Your unsaved changes will be lost.',
      confirmText: 'Leave',
      cancelText: 'Stay',
      destructive: true,
    }).then((leave) => {
      asking.current = false;
      const current = held.current;
      if (current.state !== 'blocked') return;
      if (leave) current.proceed();
      else current.reset();
    });
  }, [blocker]);
}
