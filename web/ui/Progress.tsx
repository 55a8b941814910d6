import { Progress as RadixProgress } from 'radix-ui';

/** Progress of long work (export, analysis, generation, scans); `value` from 0 to 1, or null while unknown. */
export function Progress({ label, value, detail }: { label: string; value: number | null; detail?: string }) {
  const percent = value === null ? null : Math.round(Math.min(1, Math.max(0, value)) * 100);
  return (
    <div className="flex flex-col gap-1">
      <div className="flex justify-between text-xs text-fg-muted">
        <span>{label}</span>
        <span>{detail ?? (percent === null ? '' : `${percent}%`)}</span>
      </div>
      <RadixProgress.Root
        value={percent}
        aria-label={label}
        className="relative h-1.5 overflow-hidden rounded-full bg-raised"
      >
        <RadixProgress.Indicator
          className={
            percent === null
              ? 'h-full w-1/3 animate-pulse rounded-full bg-accent'
              : 'h-full rounded-full bg-accent transition-[width]'
          }
          style={percent === null ? undefined : { width: `${percent}%` }}
        />
      </RadixProgress.Root>
    </div>
  );
}
