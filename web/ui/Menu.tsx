import { DropdownMenu } from 'radix-ui';
import type { ComponentProps, ComponentType, ReactNode } from 'react';
import { classes } from './classes';
import { CheckIcon } from './icons';
import { Kbd } from './Kbd';

export const MENU_CLASSES =
  'z-50 max-h-[var(--radix-dropdown-menu-content-available-height,24rem)] min-w-48 overflow-y-auto rounded-md border border-line bg-panel p-1 text-sm text-fg shadow-xl';
export const MENU_ITEM_CLASSES =
  'flex h-7 cursor-default items-center gap-2 rounded px-2 outline-none select-none data-[disabled]:opacity-40 data-[highlighted]:bg-hover [&_svg]:size-4 [&_svg]:shrink-0 [&_svg]:text-fg-muted';

/** A menu opened from `trigger` (a button, passed as its only child). */
export function Menu({
  trigger,
  children,
  align = 'start',
  label,
}: {
  trigger: ReactNode;
  children: ReactNode;
  align?: 'start' | 'center' | 'end';
  label?: string;
}) {
  return (
    <DropdownMenu.Root>
      <DropdownMenu.Trigger asChild>{trigger}</DropdownMenu.Trigger>
      <DropdownMenu.Portal>
        <DropdownMenu.Content align={align} sideOffset={4} className={MENU_CLASSES} aria-label={label}>
          {children}
        </DropdownMenu.Content>
      </DropdownMenu.Portal>
    </DropdownMenu.Root>
  );
}

export function MenuItem({
  icon: Icon,
  shortcut,
  children,
  className,
  ...props
}: ComponentProps<typeof DropdownMenu.Item> & {
  icon?: ComponentType<{ 'aria-hidden'?: boolean }>;
  shortcut?: string;
}) {
  return (
    <DropdownMenu.Item className={classes(MENU_ITEM_CLASSES, className)} {...props}>
      {Icon && <Icon aria-hidden />}
      <span className="flex-1">{children}</span>
      {shortcut && <Kbd>{shortcut}</Kbd>}
    </DropdownMenu.Item>
  );
}

export function MenuRadioItem({ children, ...props }: ComponentProps<typeof DropdownMenu.RadioItem>) {
  return (
    <DropdownMenu.RadioItem className={MENU_ITEM_CLASSES} {...props}>
      <span className="flex-1">{children}</span>
      <DropdownMenu.ItemIndicator>
        <CheckIcon aria-hidden />
      </DropdownMenu.ItemIndicator>
    </DropdownMenu.RadioItem>
  );
}

export function MenuCheckboxItem({ children, ...props }: ComponentProps<typeof DropdownMenu.CheckboxItem>) {
  return (
    <DropdownMenu.CheckboxItem className={MENU_ITEM_CLASSES} {...props}>
      <span className="flex-1">{children}</span>
      <DropdownMenu.ItemIndicator>
        <CheckIcon aria-hidden />
      </DropdownMenu.ItemIndicator>
    </DropdownMenu.CheckboxItem>
  );
}

export function MenuLabel({ children, className }: { children: ReactNode; className?: string }) {
  return (
    <DropdownMenu.Label className={classes('px-2 pt-1.5 pb-1 text-xs font-semibold text-fg-subtle', className)}>
      {children}
    </DropdownMenu.Label>
  );
}

export function MenuSeparator() {
  return <DropdownMenu.Separator className="my-1 h-px bg-line" />;
}

export const MenuRadioGroup = DropdownMenu.RadioGroup;
