/**
 * App-wide confirm and prompt requests, served one at a time in the order they arrive by the one
 * DialogHost of the frame.
 */
import type { PromptOptions } from '../../services/feedback';

export interface ConfirmOptions {
  title: string;
  description?: string;
  confirmText?: string;
  cancelText?: string;
  destructive?: boolean;
}

export type DialogRequest =
  | { kind: 'confirm'; options: ConfirmOptions; resolve: (value: boolean) => void }
  | { kind: 'prompt'; options: PromptOptions; resolve: (value: string | null) => void };

type HostListener = (current: DialogRequest | undefined) => void;

const queue: DialogRequest[] = [];
let host: HostListener | undefined;

function notify() {
  host?.(queue[0]);
}

function enqueue(request: DialogRequest): void {
  if (!host) {
    console.error('Dialog requested before the dialog host exists:', request.options.title);
    if (request.kind === 'confirm') request.resolve(false);
    else request.resolve(null);
    return;
  }
  queue.push(request);
  if (queue.length === 1) notify();
}

export function showConfirm(options: ConfirmOptions): Promise<boolean> {
  return new Promise((resolve) => enqueue({ kind: 'confirm', options, resolve }));
}

export function showPrompt(options: PromptOptions): Promise<string | null> {
  return new Promise((resolve) => enqueue({ kind: 'prompt', options, resolve }));
}

/** The host attaches here; it settles the front request and is then shown the next one. */
export function attachDialogHost(listener: HostListener): {
  settle(value: boolean | string | null): void;
  detach(): void;
} {
  host = listener;
  notify();
  return {
    settle(value) {
      const request = queue.shift();
      if (request?.kind === 'confirm') request.resolve(value === true);
      else if (request?.kind === 'prompt') request.resolve(typeof value === 'string' ? value : null);
      notify();
    },
    detach() {
      if (host === listener) host = undefined;
    },
  };
}
