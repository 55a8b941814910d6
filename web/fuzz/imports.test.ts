import { readFileSync, readdirSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { fuzzText } from '../../scripts/fuzzText.mts';
import target, { fuzzImports } from './imports';

// The seed corpus and every input that ever broke the contract (crash-*), replayed on each run.
const corpusDir = new URL('./corpus/imports/', import.meta.url).pathname;

describe('import readers corpus', () => {
  it.each(readdirSync(corpusDir).sort())("%s keeps the readers' contract", (name) => {
    expect(() => fuzzImports(readFileSync(`${corpusDir}${name}`, 'latin1'))).not.toThrow();
  });

  it('a short fuzz run from a fixed seed keeps the contract', async () => {
    const report = await fuzzText(target, { corpusDir, seconds: 0, slowMs: 10_000, fixed: { runs: 300, seed: 2718 } });
    expect(report.crashFile, String(report.error)).toBeUndefined();
  }, 120_000);
});
