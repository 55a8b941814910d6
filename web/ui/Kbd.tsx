import { classes } from './classes';

/** A key or chord as the user presses it ("Ctrl+K", "G S"). */
export function Kbd({ children, className }: { children: string; className?: string }) {
  return (
    <kbd
      className={classes(
        'rounded border border-line bg-canvas px-1 font-sans text-2xs leading-4 font-medium text-fg-subtle',
        className,
      )}
    >
      {children}
    </kbd>
  );
}
