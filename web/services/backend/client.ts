import { createClient, type Session, type SupabaseClient, type SupabaseClientOptions } from '@supabase/supabase-js';
import { backendConfig, type BackendConfig } from './config';

/**
 * The one backend client of the page, and with it the one session. Nothing else in the interface
 * imports the client library: every other module asks here.
 */

const SESSION_STORAGE_KEY = 'quorvale-auth-session';

let client: SupabaseClient | undefined;
let config: BackendConfig = backendConfig;
let extraOptions: Pick<SupabaseClientOptions<'public'>, 'realtime'> = {};

export class BackendNotConfiguredError extends Error {
  constructor() {
    super('The backend address or public key is not configured for this build.');
    this.name = 'BackendNotConfiguredError';
  }
}

/**
 * For tests and tools that start their own backend: replaces the address, and outside a browser
 * supplies what the page would have (Node 20 has no WebSocket of its own for realtime).
 */
export function configureBackend(next: BackendConfig, options: typeof extraOptions = {}): void {
  config = next;
  extraOptions = options;
  client = undefined;
}

/** The address and public key in use (after `adoptLocalBackendKey`), for requests made without the client. */
export function currentBackendConfig(): BackendConfig {
  return config;
}

export function backendClient(): SupabaseClient {
  if (client) return client;
  if (!config.url || !config.publicKey) throw new BackendNotConfiguredError();
  client = createClient(config.url, config.publicKey, {
    ...extraOptions,
    auth: {
      storageKey: SESSION_STORAGE_KEY,
      persistSession: typeof localStorage !== 'undefined',
      autoRefreshToken: true,
      // Sign-in pages hand tokens over explicitly; an address is never read for a session.
      detectSessionInUrl: false,
    },
  });
  return client;
}

/** Whether the address is a backend on this computer. */
function isOnThisComputer(url: string): boolean {
  try {
    return ['127.0.0.1', 'localhost', '[::1]'].includes(new URL(url).hostname);
  } catch {
    return false;
  }
}

/**
 * A build without a public key (for example the desktop app built by `make build`) talks to the
 * local backend on this computer, whose key is made per installation and is public: its health
 * answer says it. Asked once before the first call; without an answer calls fail as unconfigured.
 */
export async function adoptLocalBackendKey(timeoutMs = 2000): Promise<void> {
  if (config.publicKey || !config.url || !isOnThisComputer(config.url)) return;
  try {
    const response = await fetch(`${config.url}/health`, { signal: AbortSignal.timeout(timeoutMs) });
    const health = (await response.json()) as { publicKey?: unknown };
    if (response.ok && typeof health.publicKey === 'string' && health.publicKey) {
      configureBackend({ url: config.url, publicKey: health.publicKey }, extraOptions);
    }
  } catch {
    // No local backend answering: every call reports the missing configuration as before.
  }
}

export async function currentSession(): Promise<Session | null> {
  const { data, error } = await backendClient().auth.getSession();
  if (error) throw error;
  return data.session;
}

/** Turns tokens received from a sign-in hand-off into the page's session. */
export async function adoptSession(tokens: { access_token: string; refresh_token: string }): Promise<Session> {
  const { data, error } = await backendClient().auth.setSession(tokens);
  if (error) throw error;
  if (!data.session) throw new Error('sign-in returned no session');
  return data.session;
}

export function onSessionChange(listener: (session: Session | null) => void): () => void {
  const { data } = backendClient().auth.onAuthStateChange((_event, session) => listener(session));
  return () => data.subscription.unsubscribe();
}
