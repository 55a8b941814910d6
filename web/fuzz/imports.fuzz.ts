import { expect, it } from 'vitest';
import { fuzzSeconds, fuzzText } from '../../scripts/fuzzText.mts';
import target from './imports';

it('the import readers keep their contract on fuzzed files', async () => {
  const report = await fuzzText(target, {
    corpusDir: new URL('./corpus/imports/', import.meta.url).pathname,
    seconds: fuzzSeconds(),
  });
  console.log(`import readers: ${report.runs} inputs`);
  expect(report.crashFile, String(report.error)).toBeUndefined();
});
