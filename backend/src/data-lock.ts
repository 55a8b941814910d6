import { spawn } from 'node:child_process';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import type { Socket } from 'node:net';
import { join } from 'node:path';

/** flock(1)'s exit code when another process holds the lock. */
const HELD_ELSEWHERE = 75;
/** How long to wait for a lock whose holder is ending (a backend killed a moment ago). */
const WAIT_SECONDS = '3';

/**
 * Claims the data folder for this process: the embedded database has no lock of its own, and two
 * processes writing one folder would corrupt it. The lock is an advisory lock on `in-use.pid`,
 * held by a `flock` child for as long as this process keeps the child's input open. When this
 * process ends, however it ends, the kernel closes that input, the child ends and the lock goes
 * with it; no file is left to clean up. Node has no flock of its own.
 */
export async function lockDataFolder(dataDir: string): Promise<() => Promise<void>> {
  await mkdir(dataDir, { recursive: true });
  const file = join(dataDir, 'in-use.pid');
  const holder = spawn(
    'flock',
    [
      '--exclusive',
      '--wait',
      WAIT_SECONDS,
      '--conflict-exit-code',
      String(HELD_ELSEWHERE),
      file,
      'sh',
      '-c',
      'echo held; exec cat',
    ],
    { stdio: ['pipe', 'pipe', 'inherit'] },
  );
  const ended = new Promise<number | null>((resolve) => holder.once('close', (code) => resolve(code)));
  const outcome = await new Promise<'held' | number | null | Error>((resolve) => {
    holder.stdout.once('data', () => resolve('held'));
    holder.once('error', resolve);
    void ended.then(resolve);
  });
  if (outcome !== 'held') {
    if (outcome instanceof Error) throw new Error(`could not lock the data folder ${dataDir}: ${outcome.message}`);
    const other = (await readFile(file, 'utf8').catch(() => '')).trim();
    throw new Error(`the data folder ${dataDir} is in use by process ${other || 'unknown'}`);
  }
  // While the lock is held, the child and its pipes must not keep this process alive.
  const pipes = [holder.stdin, holder.stdout] as unknown as Socket[];
  holder.unref();
  for (const pipe of pipes) pipe.unref();
  await writeFile(file, `${process.pid}\n`);
  return async () => {
    holder.ref();
    for (const pipe of pipes) pipe.ref();
    holder.stdin.end();
    await ended;
  };
}
