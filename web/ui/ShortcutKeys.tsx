import { formatStep } from '../services/shortcuts/chord';
import { Kbd } from './Kbd';

/** A shortcut's key steps as keycaps in the platform's key names, "then" between the steps of a sequence. */
export function ShortcutKeys({ keys }: { keys: readonly string[] }) {
  return (
    <span className="flex items-center gap-1 text-xs text-fg-muted">
      {keys.map((step, index) => (
        <span key={index} className="flex items-center gap-1">
          {index > 0 && <span className="text-fg-subtle">then</span>}
          <Kbd>{formatStep(step)}</Kbd>
        </span>
      ))}
    </span>
  );
}
