import type { ReactNode } from 'react';
import { flushSync } from 'react-dom';
import { createRoot, type Root } from 'react-dom/client';
import { Toaster } from 'sonner';

let root: Root | undefined;
let container: HTMLElement | undefined;

/**
 * Renders a piece of interface with the notice area, as the application frame would. Tests then
 * wait on what a person would see (`expect.element` retries), so no act() wrapping is needed.
 */
export function render(node: ReactNode): void {
  cleanup();
  container = document.createElement('div');
  document.body.appendChild(container);
  const current = createRoot(container);
  root = current;
  flushSync(() =>
    current.render(
      <>
        {node}
        <Toaster />
      </>,
    ),
  );
}

export function cleanup(): void {
  root?.unmount();
  container?.remove();
  root = undefined;
  container = undefined;
}
