import type { ShellBridge, ShellInvokeOptions } from '../../services/native/shellBridge';

export interface ShellCall {
  command: string;
  payload: unknown;
  options?: ShellInvokeOptions;
}

/**
 * A stand-in for the desktop shell's bridge, installed on the global object the way the shell
 * injects its own. Each handler answers one command; a command without one is rejected with the
 * words the shell uses for an unknown command.
 */
export function installFakeShell(
  handlers: Record<string, (payload: unknown, options?: ShellInvokeOptions) => unknown>,
) {
  const calls: ShellCall[] = [];
  const bridge: ShellBridge = {
    async invoke(command, payload, options) {
      calls.push({ command, payload, options });
      const handler = handlers[command];
      if (!handler) throw new Error(`unknown command ${command}`);
      return handler(payload, options);
    },
  };
  (globalThis as { __QUORVALE_SHELL__?: ShellBridge }).__QUORVALE_SHELL__ = bridge;
  return {
    calls,
    remove: () => delete (globalThis as { __QUORVALE_SHELL__?: ShellBridge }).__QUORVALE_SHELL__,
  };
}
