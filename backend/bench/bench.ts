/**
 * The backend's benchmarks, on one local backend started on a copy of the migrated template:
 * table queries through supabase-js against the same statements on the database, then storage
 * reads authorised for a user against the same reads by the service itself; then the backend on a
 * private PostgreSQL server against the embedded database, and one process against two on it.
 * First, the local music generator against a plain oscillator through the same mixdown.
 */
import { cp, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startServer } from '../src/server.js';
import { templateFolder } from '../tests/harness.js';
import { benchDatabases } from './databases.js';
import { benchGenerator } from './generator.js';
import { benchStorage } from './storage.js';
import { benchTables } from './tables.js';

await benchGenerator();

const dataDir = await mkdtemp(join(tmpdir(), 'quorvale-backend-bench-'));
await cp(await templateFolder(), dataDir, { recursive: true });
const backend = await startServer({ port: 0, dataDir, logRequests: process.env.BENCH_LOG === '1' });
try {
  // Tables first: the storage benchmark fills the database with a thousand projects.
  await benchTables(backend);
  await benchStorage(backend);
} finally {
  await backend.stop();
  await rm(dataDir, { recursive: true, force: true });
}
await benchDatabases();
