/**
 * Runs the backend's suites again on a private PostgreSQL server: one server for the whole run,
 * one migrated template database, and a fresh copy of it for every backend a suite starts.
 * Usage: node --import tsx tests/on-postgres.ts <test files…>
 */
import { spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startBackend } from '../src/index.js';
import { POSTGRES_SERVER_VARIABLE, TEMPLATE_DATABASE, startPostgres } from './postgres-server.js';

async function main(files: string[]): Promise<number> {
  const server = await startPostgres();
  try {
    await server.admin(`create database ${TEMPLATE_DATABASE}`);
    const dataDir = await mkdtemp(join(tmpdir(), 'quorvale-postgres-template-'));
    const migrating = await startBackend({ port: 0, dataDir, databaseUrl: server.url(TEMPLATE_DATABASE) });
    await migrating.stop();
    await rm(dataDir, { recursive: true, force: true });

    const child = spawn(process.execPath, ['--import', 'tsx', '--test', '--test-concurrency=1', ...files], {
      stdio: 'inherit',
      env: { ...process.env, [POSTGRES_SERVER_VARIABLE]: server.url('') },
    });
    return await new Promise((resolve) => child.on('close', (code) => resolve(code ?? 1)));
  } finally {
    await server.stop();
  }
}

process.exitCode = await main(process.argv.slice(2));
