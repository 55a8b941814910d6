/** Timing helpers shared by the backend benchmarks: samples in milliseconds, p50 and p99. */

export function percentiles(samples: number[]): { p50: number; p99: number } {
  const sorted = [...samples].sort((x, y) => x - y);
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]!;
  return { p50: at(0.5), p99: at(0.99) };
}

export async function time(rounds: number, work: (i: number) => PromiseLike<unknown>): Promise<number[]> {
  const samples: number[] = [];
  for (let i = 0; i < rounds; i++) {
    const started = performance.now();
    await work(i);
    samples.push(performance.now() - started);
  }
  return samples;
}

/**
 * Samples of several paths taken in turn within each round, so that a machine busy with other
 * work slows them alike and their ratios hold.
 */
export async function timeInTurn(rounds: number, paths: (() => PromiseLike<unknown>)[]): Promise<number[][]> {
  const samples = paths.map(() => [] as number[]);
  for (let i = 0; i < rounds; i++) {
    for (const [n, path] of paths.entries()) {
      const started = performance.now();
      await path();
      samples[n]!.push(performance.now() - started);
    }
  }
  return samples;
}

/** One measured path against its baseline from the same run. */
export interface Comparison {
  name: string;
  measured: number[];
  baseline: number[];
}

/** Prints p50 and p99 of each path and its baseline, and their ratio. */
export function report(heading: string, comparisons: Comparison[]): void {
  console.log(heading);
  const width = Math.max(...comparisons.map((c) => c.name.length)) + 2;
  for (const { name, measured, baseline } of comparisons) {
    const m = percentiles(measured);
    const b = percentiles(baseline);
    console.log(
      `${name.padEnd(width)} p50 ${m.p50.toFixed(2)} vs ${b.p50.toFixed(2)} (×${(m.p50 / b.p50).toFixed(1)})   ` +
        `p99 ${m.p99.toFixed(2)} vs ${b.p99.toFixed(2)} (×${(m.p99 / b.p99).toFixed(1)})`,
    );
  }
}
