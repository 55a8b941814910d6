import type { BackendOptions } from './config.js';
import type { Catalog } from './db/catalog.js';
import type { Claims, Database } from './db/database.js';
import type { Tokens } from './auth/tokens.js';
import type { Sessions } from './auth/sessions.js';
import type { Mailbox } from './auth/mailbox.js';
import type { GenerationScripts } from './testing/generationScripts.js';

/** What every part of the service shares for the life of one instance. */
export interface AppContext {
  options: BackendOptions;
  db: Database;
  catalog: Catalog;
  tokens: Tokens;
  sessions: Sessions;
  mailbox: Mailbox;
  /** Folder holding stored objects, one sub-folder per bucket. */
  storageDir: string;
  /** The address clients reach this instance at, without a trailing slash. */
  publicUrl: () => string;
  /** Present only when test controls are on. */
  generationScripts?: GenerationScripts;
}

/** The verified caller of one request. */
export interface Caller {
  claims: Claims;
  /** The token the caller presented (access token or key), for calls made on their behalf. */
  token: string;
}

export type Env = { Variables: { caller: Caller } };
