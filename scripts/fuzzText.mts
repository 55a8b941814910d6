/**
 * Fuzzing of readers that take outside text, shared by the web and backend targets. Inputs are the
 * seed corpus, seeds changed by edits (characters, tokens of the format, cut-outs, repeats, bracketed
 * parts nested in copies of themselves, pieces of other seeds), the target's own structured inputs and
 * plain random text; fast-check runs the target on them for a while and shrinks any input that breaks
 * it. A broken input is written into the corpus as `crash-<hash>`, where the replay
 * tests of `make test` pick it up.
 *
 * A target throws when its contract breaks; an input that takes longer than `slowMs` counts as broken
 * too, so a reader that goes quadratic or worse is caught before it hangs a page or a server.
 *
 * From the command line (targets that run in plain Node):
 *   node --import tsx scripts/fuzzText.mts <target module> <corpus folder>
 * where the module's default export is a `FuzzTarget`; FUZZ_SECONDS sets the time (default 60).
 */
import { createHash } from "node:crypto";
import { readFileSync, readdirSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import fc from "fast-check";

export type TextTarget = (input: string) => void | Promise<void>;

/** What a fuzz target module exports by default. */
export interface FuzzTarget {
  run: TextTarget;
  /** The format's own words and punctuation, inserted by the edits. */
  tokens: readonly string[];
  /** The extension of its corpus files, crash files included. */
  extension: string;
  /** Inputs that know the format, built from the seeds: for example well-formed files of the wrong shape. */
  structured?: (seeds: readonly string[]) => fc.Arbitrary<string>;
  /**
   * How corpus files are read and crash files written: "latin1" for binary formats, whose inputs are
   * strings of byte values (utf8 by default).
   */
  encoding?: "utf8" | "latin1";
}

export function readCorpus(
  dir: string,
  encoding: "utf8" | "latin1" = "utf8",
): string[] {
  return readdirSync(dir)
    .sort()
    .map((name) => readFileSync(join(dir, name), encoding));
}

type Edit =
  | { kind: "insert"; at: number; text: string }
  | { kind: "delete"; at: number; length: number }
  | { kind: "repeat"; at: number; length: number; times: number }
  | { kind: "splice"; at: number; from: string; start: number; length: number }
  | { kind: "nest"; pair: number; times: number };

const OPENING: Record<string, string> = { "(": ")", "[": "]", "{": "}" };

/** Positions of matching bracket pairs, outside double quotes. */
function bracketPairs(text: string): [open: number, close: number][] {
  const pairs: [number, number][] = [];
  const open: number[] = [];
  let quoted = false;
  for (let i = 0; i < text.length; i++) {
    const c = text[i] as string;
    if (quoted) {
      if (c === "\\") i++;
      else if (c === '"') quoted = false;
    } else if (c === '"') quoted = true;
    else if (c in OPENING) open.push(i);
    else if (
      open.length > 0 &&
      OPENING[text[open[open.length - 1] as number] as string] === c
    )
      pairs.push([open.pop() as number, i]);
  }
  return pairs;
}

/** Wraps a bracketed part in copies of its own opening (with the word before it) and closing. */
function nest(text: string, pair: number, times: number): string {
  const pairs = bracketPairs(text);
  if (pairs.length === 0) return text;
  const [open, close] = pairs[pair % pairs.length] as [number, number];
  let start = open;
  while (start > 0 && /[\w!:."-]/.test(text[start - 1] as string)) start--;
  const opening = text.slice(start, open + 1);
  return (
    text.slice(0, start) +
    opening.repeat(times) +
    text.slice(open + 1, close) +
    text[close]!.repeat(times) +
    text.slice(close + 1)
  );
}

function applyEdit(text: string, edit: Edit): string {
  if (edit.kind === "nest") return nest(text, edit.pair, edit.times);
  const at = text.length === 0 ? 0 : edit.at % (text.length + 1);
  switch (edit.kind) {
    case "insert":
      return text.slice(0, at) + edit.text + text.slice(at);
    case "delete":
      return text.slice(0, at) + text.slice(at + edit.length);
    case "repeat":
      return (
        text.slice(0, at) +
        text.slice(at, at + edit.length).repeat(edit.times) +
        text.slice(at)
      );
    case "splice": {
      const start = edit.from.length === 0 ? 0 : edit.start % edit.from.length;
      return (
        text.slice(0, at) +
        edit.from.slice(start, start + edit.length) +
        text.slice(at)
      );
    }
  }
}

/** Seeds, edited seeds, the target's structured inputs and random text. */
export function fuzzInputs(
  seeds: readonly string[],
  target: FuzzTarget,
): fc.Arbitrary<string> {
  const { tokens, structured } = target;
  const seed = seeds.length > 0 ? fc.constantFrom(...seeds) : fc.constant("");
  const piece = fc.oneof(
    fc.constantFrom(...tokens),
    fc.string({ unit: "binary", maxLength: 4 }),
  );
  // Now and then thousands: deep nesting and long runs find stack and time limits.
  const depth = fc.oneof(
    { weight: 9, arbitrary: fc.integer({ min: 2, max: 200 }) },
    fc.integer({ min: 1000, max: 5000 }),
  );
  const edit: fc.Arbitrary<Edit> = fc.oneof(
    fc.record({
      kind: fc.constant("insert" as const),
      at: fc.nat(),
      text: piece,
    }),
    fc.record({
      kind: fc.constant("delete" as const),
      at: fc.nat(),
      length: fc.integer({ min: 1, max: 16 }),
    }),
    fc.record({
      kind: fc.constant("repeat" as const),
      at: fc.nat(),
      length: fc.integer({ min: 1, max: 24 }),
      times: depth,
    }),
    fc.record({
      kind: fc.constant("nest" as const),
      pair: fc.nat(),
      times: depth,
    }),
    fc.record({
      kind: fc.constant("splice" as const),
      at: fc.nat(),
      from: seed,
      start: fc.nat(),
      length: fc.integer({ min: 1, max: 64 }),
    }),
  );
  const edited = fc
    .tuple(seed, fc.array(edit, { minLength: 1, maxLength: 8 }))
    .map(([text, edits]) => edits.reduce(applyEdit, text));
  return fc.oneof(
    { weight: 1, arbitrary: seed },
    { weight: 6, arbitrary: edited },
    ...(structured ? [{ weight: 6, arbitrary: structured(seeds) }] : []),
    { weight: 1, arbitrary: fc.string({ unit: "binary", maxLength: 200 }) },
  );
}

export interface FuzzOptions {
  corpusDir: string;
  seconds: number;
  slowMs?: number;
  /** A fixed number of inputs from a fixed seed instead of a run for `seconds`: a short, repeatable run. */
  fixed?: { runs: number; seed: number };
}

export interface FuzzReport {
  runs: number;
  /** The corpus file written for the shrunk input that broke the target. */
  crashFile?: string;
  error?: unknown;
}

/** Runs the target for `seconds`; the first broken input is shrunk and saved into the corpus. */
export async function fuzzText(
  target: FuzzTarget,
  options: FuzzOptions,
): Promise<FuzzReport> {
  const { corpusDir, seconds, slowMs = 2000, fixed } = options;
  const seeds = readCorpus(corpusDir, target.encoding);
  const property = fc.asyncProperty(
    fuzzInputs(seeds, target),
    async (input) => {
      const started = performance.now();
      await target.run(input);
      const took = performance.now() - started;
      if (took > slowMs)
        throw new Error(`took ${Math.round(took)} ms (limit ${slowMs} ms)`);
    },
  );
  const result = await fc.check(property, {
    ...(fixed
      ? { numRuns: fixed.runs, seed: fixed.seed }
      : {
          numRuns: Number.MAX_SAFE_INTEGER,
          interruptAfterTimeLimit: seconds * 1000,
        }),
    markInterruptAsFailure: false,
  });
  if (!result.failed || !result.counterexample) return { runs: result.numRuns };
  const [input] = result.counterexample;
  const hash = createHash("sha256").update(input).digest("hex").slice(0, 12);
  const crashFile = join(corpusDir, `crash-${hash}.${target.extension}`);
  writeFileSync(crashFile, input, target.encoding ?? "utf8");
  return { runs: result.numRuns, crashFile, error: result.errorInstance };
}

/** Prints the report of a run, and exits non-zero when an input broke the target. */
export function finish(name: string, report: FuzzReport): void {
  if (!report.crashFile) {
    console.log(`${name}: ${report.runs} inputs, none broke the contract`);
    return;
  }
  console.error(
    `${name}: an input broke the contract after ${report.runs} inputs; saved as ${report.crashFile}`,
  );
  console.error(report.error);
  process.exitCode = 1;
}

export const fuzzSeconds = (): number => Number(process.env.FUZZ_SECONDS ?? 60);

if (
  process.argv[1] &&
  import.meta.url === pathToFileURL(resolve(process.argv[1])).href
) {
  const [modulePath, corpusDir] = process.argv.slice(2);
  if (!modulePath || !corpusDir) {
    console.error(
      "usage: node --import tsx scripts/fuzzText.mts <target module> <corpus folder>",
    );
    process.exit(2);
  }
  const target = (
    (await import(pathToFileURL(resolve(modulePath)).href)) as {
      default: FuzzTarget;
    }
  ).default;
  finish(
    modulePath,
    await fuzzText(target, { corpusDir, seconds: fuzzSeconds() }),
  );
}
