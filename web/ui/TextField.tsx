import { useId, type InputHTMLAttributes, type ReactNode } from 'react';
import { classes } from './classes';

export const INPUT_CLASSES =
  'h-8 w-full rounded-md border border-line bg-raised px-2.5 text-sm text-fg placeholder:text-fg-subtle hover:border-line-strong disabled:opacity-40 aria-invalid:border-danger';

/** A labelled text input with an optional hint and error, both tied to it for screen readers. */
export function TextField({
  label,
  hint,
  error,
  className,
  id,
  ...props
}: InputHTMLAttributes<HTMLInputElement> & { label: ReactNode; hint?: ReactNode; error?: ReactNode }) {
  const ownId = useId();
  const inputId = id ?? ownId;
  const describedBy = [hint && `${inputId}-hint`, error && `${inputId}-error`].filter(Boolean).join(' ');
  return (
    <div className={classes('flex flex-col gap-1', className)}>
      <label htmlFor={inputId} className="text-xs font-medium text-fg-muted">
        {label}
      </label>
      <input
        id={inputId}
        aria-invalid={error ? true : undefined}
        aria-describedby={describedBy || undefined}
        className={INPUT_CLASSES}
        {...props}
      />
      {hint && (
        <p id={`${inputId}-hint`} className="text-xs text-fg-subtle">
          {hint}
        </p>
      )}
      {error && (
        <p id={`${inputId}-error`} className="text-xs text-danger-text">
          {error}
        </p>
      )}
    </div>
  );
}
