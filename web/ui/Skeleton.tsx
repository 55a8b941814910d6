import { classes } from './classes';

/** A placeholder block of the shape of content still loading. */
export function Skeleton({ className }: { className?: string }) {
  return <div aria-hidden="true" className={classes('animate-pulse rounded-md bg-raised', className)} />;
}
