import type { ComponentType, ReactNode } from 'react';
import { classes } from './classes';

/** What an empty place holds: what it is for, and the actions that fill it. */
export function EmptyState({
  icon: Icon,
  title,
  description,
  actions,
  className,
}: {
  icon?: ComponentType<{ 'aria-hidden'?: boolean; className?: string }>;
  title: string;
  description?: ReactNode;
  actions?: ReactNode;
  className?: string;
}) {
  return (
    <div className={classes('flex flex-col items-center justify-center gap-3 px-6 py-12 text-center', className)}>
      {Icon && (
        <div className="flex size-12 items-center justify-center rounded-full bg-raised text-fg-muted">
          <Icon aria-hidden className="size-6" />
        </div>
      )}
      <h2 className="text-base font-semibold text-fg">{title}</h2>
      {description && <p className="max-w-md text-sm text-fg-muted">{description}</p>}
      {actions && <div className="mt-2 flex flex-wrap justify-center gap-2">{actions}</div>}
    </div>
  );
}
