import { expect, it } from 'vitest';
import { fuzzSeconds, fuzzText } from '../../scripts/fuzzText.mts';
import target from './projectFile';

it('the project-file reader keeps its contract on fuzzed files', async () => {
  const report = await fuzzText(target, {
    corpusDir: new URL('./corpus/project-file/', import.meta.url).pathname,
    seconds: fuzzSeconds(),
  });
  console.log(`project file: ${report.runs} inputs`);
  expect(report.crashFile, String(report.error)).toBeUndefined();
});
