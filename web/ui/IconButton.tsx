import type { ButtonHTMLAttributes, ComponentType } from 'react';
import { buttonClasses, type ButtonSize, type ButtonVariant } from './Button';
import { classes } from './classes';
import { Kbd } from './Kbd';
import { Tooltip } from './Tooltip';

const SQUARE: Record<ButtonSize, string> = { sm: 'w-6 px-0', md: 'w-8 px-0', lg: 'w-10 px-0' };

/**
 * A button showing only an icon. `label` is its accessible name and its tooltip, with the
 * shortcut beside it; `pressed` makes it a toggle whose state shows as a filled button.
 */
export function IconButton({
  icon: Icon,
  label,
  shortcut,
  pressed,
  variant = 'ghost',
  size = 'md',
  tooltipSide,
  className,
  type = 'button',
  ...props
}: Omit<ButtonHTMLAttributes<HTMLButtonElement>, 'children' | 'aria-label'> & {
  icon: ComponentType<{ 'aria-hidden'?: boolean }>;
  label: string;
  shortcut?: string;
  pressed?: boolean;
  variant?: ButtonVariant;
  size?: ButtonSize;
  tooltipSide?: 'top' | 'right' | 'bottom' | 'left';
}) {
  return (
    <Tooltip
      side={tooltipSide}
      content={
        <>
          {label}
          {shortcut && <Kbd>{shortcut}</Kbd>}
        </>
      }
    >
      <button
        type={type}
        aria-label={label}
        aria-pressed={pressed}
        className={buttonClasses(
          variant,
          size,
          classes(SQUARE[size], pressed && 'bg-accent-soft text-accent-text hover:bg-accent-soft', className),
        )}
        {...props}
      >
        <Icon aria-hidden />
      </button>
    </Tooltip>
  );
}
