import { useState } from 'react';
import { compileChips, type ChipSelection } from '../../services/generation/request';
import { CHIP_GROUP_LABELS, CHIP_GROUPS, type ChipGroup } from '../../services/generation/vocabulary';
import { Button } from '../../ui/Button';
import { classes } from '../../ui/classes';
import { AddIcon, ChevronDownIcon, ChevronRightIcon } from '../../ui/icons';

const GROUPS = Object.keys(CHIP_GROUPS) as ChipGroup[];

/** Chips in four groups that compile into a sentence the user adds to the prompt; folded until asked for. */
export function PromptBuilder({ onAdd, disabled }: { onAdd: (text: string) => void; disabled?: boolean }) {
  const [open, setOpen] = useState(false);
  const [selection, setSelection] = useState<ChipSelection>({});
  const compiled = compileChips(selection);
  const toggle = (group: ChipGroup, chip: string) =>
    setSelection((current) => {
      const chosen = current[group] ?? [];
      return {
        ...current,
        [group]: chosen.includes(chip) ? chosen.filter((other) => other !== chip) : [...chosen, chip],
      };
    });

  if (!open) {
    return (
      <button
        type="button"
        aria-expanded={false}
        onClick={() => setOpen(true)}
        className="flex items-center gap-1 self-start text-xs font-medium text-fg-muted hover:text-fg"
      >
        <ChevronRightIcon aria-hidden className="size-3.5" />
        Prompt builder: instruments, mood, tempo feel, texture
      </button>
    );
  }
  return (
    <section aria-label="Prompt builder" className="flex flex-col gap-2">
      <button
        type="button"
        aria-expanded
        onClick={() => setOpen(false)}
        className="flex items-center gap-1 self-start text-xs font-medium text-fg-muted hover:text-fg"
      >
        <ChevronDownIcon aria-hidden className="size-3.5" />
        Prompt builder
      </button>
      {GROUPS.map((group) => (
        <div
          key={group}
          role="group"
          aria-label={CHIP_GROUP_LABELS[group]}
          className="flex flex-wrap items-center gap-1"
        >
          <span className="w-24 shrink-0 text-2xs font-semibold tracking-wider text-fg-subtle uppercase">
            {CHIP_GROUP_LABELS[group]}
          </span>
          {CHIP_GROUPS[group].map((chip) => {
            const on = selection[group]?.includes(chip) ?? false;
            return (
              <button
                key={chip}
                type="button"
                aria-pressed={on}
                disabled={disabled}
                onClick={() => toggle(group, chip)}
                className={classes(
                  'h-6 rounded-full border px-2 text-xs transition-colors disabled:opacity-40',
                  on
                    ? 'border-accent bg-accent-soft text-accent-text'
                    : 'border-line bg-raised text-fg-muted hover:border-line-strong hover:text-fg',
                )}
              >
                {chip}
              </button>
            );
          })}
        </div>
      ))}
      <div className="flex items-center gap-2">
        <p className="min-w-0 flex-1 truncate text-xs text-fg-subtle" aria-live="polite">
          {compiled || 'Pick chips to build a description.'}
        </p>
        <Button
          size="sm"
          disabled={disabled || !compiled}
          onClick={() => {
            onAdd(compiled);
            setSelection({});
          }}
        >
          <AddIcon aria-hidden />
          Add to prompt
        </Button>
      </div>
    </section>
  );
}
