import { WaveformIcon } from './icons';

/** The product's mark, with its name unless `compact`. */
export function Wordmark({ compact = false }: { compact?: boolean }) {
  return (
    <span className="flex items-center gap-2 text-base font-semibold text-fg">
      <span className="flex size-7 shrink-0 items-center justify-center rounded-md bg-accent text-accent-fg">
        <WaveformIcon aria-hidden className="size-4" />
      </span>
      {!compact && 'Quorvale'}
    </span>
  );
}
