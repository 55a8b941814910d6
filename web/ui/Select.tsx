import { Select as RadixSelect } from 'radix-ui';
import { useId } from 'react';
import { classes } from './classes';
import { CheckIcon, ChevronDownIcon } from './icons';
import { MENU_CLASSES, MENU_ITEM_CLASSES } from './Menu';

export interface SelectOption {
  value: string;
  label: string;
}

/** A labelled choice of one option from a short list. */
export function Select({
  label,
  value,
  options,
  onValueChange,
  disabled,
  className,
}: {
  label: string;
  value: string;
  options: SelectOption[];
  onValueChange: (value: string) => void;
  disabled?: boolean;
  className?: string;
}) {
  const id = useId();
  return (
    <div className={classes('flex flex-col gap-1', className)}>
      <label id={id} className="text-xs font-medium text-fg-muted">
        {label}
      </label>
      <RadixSelect.Root value={value} onValueChange={onValueChange} disabled={disabled}>
        <RadixSelect.Trigger
          aria-labelledby={id}
          className="inline-flex h-8 items-center justify-between gap-2 rounded-md border border-line bg-raised px-2.5 text-sm text-fg hover:border-line-strong disabled:opacity-40"
        >
          <RadixSelect.Value />
          <RadixSelect.Icon>
            <ChevronDownIcon aria-hidden className="size-4 text-fg-subtle" />
          </RadixSelect.Icon>
        </RadixSelect.Trigger>
        <RadixSelect.Portal>
          <RadixSelect.Content position="popper" sideOffset={4} className={MENU_CLASSES}>
            <RadixSelect.Viewport>
              {options.map((option) => (
                <RadixSelect.Item key={option.value} value={option.value} className={MENU_ITEM_CLASSES}>
                  <RadixSelect.ItemText>{option.label}</RadixSelect.ItemText>
                  <RadixSelect.ItemIndicator className="ml-auto">
                    <CheckIcon aria-hidden className="size-4" />
                  </RadixSelect.ItemIndicator>
                </RadixSelect.Item>
              ))}
            </RadixSelect.Viewport>
          </RadixSelect.Content>
        </RadixSelect.Portal>
      </RadixSelect.Root>
    </div>
  );
}
