import { classes } from './classes';
import { SearchIcon } from './icons';
import { INPUT_CLASSES } from './TextField';

/** A search box with its magnifier; the label names it for assistive technology and is the hint unless one is given. */
export function SearchField({
  label,
  placeholder = label,
  value,
  onChange,
  className,
}: {
  label: string;
  placeholder?: string;
  value: string;
  onChange: (value: string) => void;
  className?: string;
}) {
  return (
    <div className={classes('relative', className)}>
      <SearchIcon aria-hidden className="absolute top-2 left-2.5 size-4 text-fg-subtle" />
      <input
        type="search"
        aria-label={label}
        placeholder={placeholder}
        value={value}
        onChange={(event) => onChange(event.target.value)}
        className={`${INPUT_CLASSES} pl-8`}
      />
    </div>
  );
}
