import type { ReactNode } from 'react';
import { flushSync } from 'react-dom';
import { createRoot, type Root } from 'react-dom/client';
import { createMemoryRouter, type DataRouter, type RouteObject } from 'react-router';
import { RouterProvider } from 'react-router/dom';
import { QueryClientProvider } from '@tanstack/react-query';
import { Toaster } from 'sonner';
import { createServerStateCache } from '../../app/serverState';
import { installFeedback } from '../../services/feedback';
import { uiFeedback } from '../../ui/feedback';

let root: Root | undefined;
let container: HTMLElement | undefined;
let router: DataRouter | undefined;

/**
 * Renders a piece of interface with the notice area (installed as the lower layers' feedback) and a
 * fresh server-state cache, as the application frame would. Tests then
 * wait on what a person would see (`expect.element` retries), so no act() wrapping is needed.
 */
export function render(node: ReactNode): void {
  cleanup();
  installFeedback(uiFeedback);
  container = document.createElement('div');
  document.body.appendChild(container);
  const current = createRoot(container);
  root = current;
  flushSync(() =>
    current.render(
      <QueryClientProvider client={createServerStateCache()}>
        {node}
        <Toaster />
      </QueryClientProvider>,
    ),
  );
}

/**
 * Renders `routes` behind a data router held in memory, opened at `address`, as the frame routes
 * its pages; the router is returned so tests can see where a navigation led.
 */
export function renderRoutes(routes: RouteObject[], address: string): DataRouter {
  const current = createMemoryRouter(routes, { initialEntries: [address] });
  render(<RouterProvider router={current} />);
  router = current;
  return current;
}

export function cleanup(): void {
  root?.unmount();
  router?.dispose();
  router = undefined;
  container?.remove();
  root = undefined;
  container = undefined;
}
