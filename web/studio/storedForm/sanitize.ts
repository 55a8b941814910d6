/**
 * A deep copy of project data that is safe to write as JSON: non-finite numbers become 0, big
 * integers numbers, dates ISO strings (an invalid date null); audio nodes, audio contexts,
 * functions, symbols and undefined are dropped, and so is a value already on the current path (a
 * cycle). A dropped value removes its key, or its element from a list. A key named "__proto__"
 * stays an ordinary own field instead of replacing the copy's prototype.
 *
 * Plain code with no browser objects needed, so the same function runs on the page and in the
 * sanitising worker.
 */

const DROP = Symbol('drop');

function isAudioObject(value: object): boolean {
  const scope = globalThis as { AudioNode?: abstract new () => object; BaseAudioContext?: abstract new () => object };
  return (
    (scope.AudioNode !== undefined && value instanceof scope.AudioNode) ||
    (scope.BaseAudioContext !== undefined && value instanceof scope.BaseAudioContext)
  );
}

function copy(value: unknown, path: Set<object>): unknown {
  switch (typeof value) {
    case 'number':
      return Number.isFinite(value) ? value : 0;
    case 'bigint':
      return Number(value);
    case 'string':
    case 'boolean':
      return value;
    case 'object':
      break;
    default:
      return DROP;
  }
  if (value === null) return null;
  if (value instanceof Date) return Number.isNaN(value.getTime()) ? null : value.toISOString();
  if (path.has(value) || isAudioObject(value)) return DROP;

  path.add(value);
  let result: unknown;
  if (Array.isArray(value)) {
    result = value.map((item) => copy(item, path)).filter((item) => item !== DROP);
  } else {
    const out: Record<string, unknown> = {};
    for (const key of Object.keys(value)) {
      const item = copy((value as Record<string, unknown>)[key], path);
      if (item === DROP) continue;
      Object.defineProperty(out, key, { value: item, enumerable: true, writable: true, configurable: true });
    }
    result = out;
  }
  path.delete(value);
  return result;
}

/** The safe copy; a top-level value that would be dropped becomes null. */
export function sanitizeValue(value: unknown): unknown {
  const result = copy(value, new Set());
  return result === DROP ? null : result;
}
