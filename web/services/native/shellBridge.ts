/**
 * The desktop shell's bridge: present on the page exactly when the interface runs inside the
 * shell. It is looked up at every use, never cached, because tests and the shell's own
 * navigation can add or remove it while the page lives.
 */
export interface ShellInvokeOptions {
  headers?: Record<string, string>;
}

export interface ShellBridge {
  invoke(command: string, payload?: unknown, options?: ShellInvokeOptions): Promise<unknown>;
}

declare global {
  interface Window {
    __QUORVALE_SHELL__?: ShellBridge;
  }
}

export type PlatformTag = 'desktop' | 'web';

export function shellBridge(): ShellBridge | undefined {
  const bridge = (globalThis as { __QUORVALE_SHELL__?: unknown }).__QUORVALE_SHELL__;
  if (typeof bridge !== 'object' || bridge === null) return undefined;
  return typeof (bridge as ShellBridge).invoke === 'function' ? (bridge as ShellBridge) : undefined;
}

export function isDesktop(): boolean {
  return shellBridge() !== undefined;
}

export function platformTag(): PlatformTag {
  return isDesktop() ? 'desktop' : 'web';
}

/** The text of any rejection, so that the shell's one sentence reaches the user unchanged. */
export function rejectionText(reason: unknown): string {
  if (reason instanceof Error) return reason.message;
  if (typeof reason === 'string') return reason;
  if (typeof reason === 'object' && reason !== null) {
    const message = (reason as { message?: unknown }).message;
    if (typeof message === 'string') return message;
  }
  return String(reason);
}

export type RawBody = ArrayBuffer | ArrayBufferView | Blob;

/**
 * Raw bodies always cross as one ArrayBuffer: WebKit crashes on a Blob request body, and a
 * typed array may be a view into a larger buffer whose other bytes must not be sent.
 */
export async function toArrayBuffer(body: RawBody): Promise<ArrayBuffer> {
  if (body instanceof ArrayBuffer) return body;
  if (ArrayBuffer.isView(body)) {
    const copy = new Uint8Array(body.byteLength);
    copy.set(new Uint8Array(body.buffer, body.byteOffset, body.byteLength));
    return copy.buffer;
  }
  return body.arrayBuffer();
}

/** Calls a shell command; the caller has already checked that the shell is present. */
export async function invokeShell(
  bridge: ShellBridge,
  command: string,
  payload?: Record<string, unknown> | RawBody,
  options?: ShellInvokeOptions,
): Promise<unknown> {
  const isRaw = payload instanceof ArrayBuffer || ArrayBuffer.isView(payload) || payload instanceof Blob;
  const body = isRaw ? await toArrayBuffer(payload) : payload;
  return bridge.invoke(command, body, options);
}
