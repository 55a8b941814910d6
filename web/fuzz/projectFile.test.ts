import { readFileSync, readdirSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { fuzzProjectFile } from './projectFile';

// The seed corpus and every input that ever broke the contract (crash-*), replayed on each run.
const corpus = new URL('./corpus/project-file/', import.meta.url);

describe('project-file corpus', () => {
  it.each(readdirSync(corpus).sort())('%s keeps the import contract', async (name) => {
    await expect(fuzzProjectFile(readFileSync(new URL(name, corpus), 'utf8'))).resolves.toBeUndefined();
  });
});
