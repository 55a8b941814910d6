import type { GenerationScripts } from '../testing/generationScripts.js';

/**
 * What a server function module exports. The handler is web-standard, so the same module can
 * run on a hosted edge runtime, where `env` is filled from that runtime's environment.
 */
export interface FunctionEnv {
  /** Address of the backend the function works against, without a trailing slash. */
  url: string;
  /** The public client key. */
  anonKey: string;
  /** The service key: full access; never returned to callers. */
  serviceKey: string;
  /** Only on the local backend with test controls on: scripted behaviour for the interface's tests. */
  generationScripts?: GenerationScripts;
}

export type FunctionHandler = (request: Request, env: FunctionEnv) => Response | Promise<Response>;

export interface FunctionConfig {
  /** Whether callers must present a valid key or session (default true). */
  verifyJwt?: boolean;
  /** Largest request body accepted, in bytes. */
  maxBodyBytes?: number;
}

export interface FunctionModule {
  default: FunctionHandler;
  config?: FunctionConfig;
}

/** A JSON reply with the usual headers. */
export function json(value: unknown, status = 200): Response {
  return new Response(JSON.stringify(value), { status, headers: { 'Content-Type': 'application/json' } });
}

/** A JSON error reply; `error` is the text the interface shows. */
export function jsonError(status: number, error: string, code?: string): Response {
  return json(code ? { error, code } : { error }, status);
}
