import { formatStep } from '../services/shortcuts/chord';

/** A shortcut's key steps as keycaps, "then" between the steps of a sequence. */
export function ShortcutKeys({ keys }: { keys: readonly string[] }) {
  return (
    <span className="flex items-center gap-1 text-xs text-neutral-300">
      {keys.map((step, index) => (
        <span key={index} className="flex items-center gap-1">
          {index > 0 && <span className="text-neutral-500">then</span>}
          <kbd className="rounded border border-neutral-700 bg-neutral-800 px-1.5 py-0.5 font-sans">
            {formatStep(step)}
          </kbd>
        </span>
      ))}
    </span>
  );
}
