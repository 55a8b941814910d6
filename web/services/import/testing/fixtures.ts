import { readFileSync } from 'node:fs';
import type { Result } from '../result';

/** A committed fixture file (see fixtures/make-fixtures.sh for the tool that made each). */
export function fixture(name: string): Uint8Array<ArrayBuffer> {
  return new Uint8Array(readFileSync(new URL(`../fixtures/${name}`, import.meta.url)));
}

export function text(bytes: Uint8Array): string {
  return new TextDecoder().decode(bytes);
}

/** The value of a result that must have succeeded; the error's message otherwise fails the test. */
export function valueOf<T>(result: Result<T> | undefined): T {
  if (!result) throw new Error('expected a result, got nothing');
  if (!result.ok) throw new Error(`expected success, got ${result.error.name}: ${result.error.message}`);
  return result.value;
}

/** The error of a result that must have failed. */
export function errorOf<T>(result: Result<T>): { name: string; message: string; hint?: string } {
  if (result.ok) throw new Error('expected a failure, got a value');
  return result.error;
}

/** The item at the index of a list that must have it. */
export function nth<T>(list: readonly T[], index: number): T {
  if (index >= list.length) throw new Error(`expected an item at ${index}, the list has ${list.length}`);
  return list[index] as T;
}
