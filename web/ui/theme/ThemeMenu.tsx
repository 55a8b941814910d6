import { DropdownMenu } from 'radix-ui';
import { Button } from '../Button';
import { useTheme, type Theme } from './theme';

const CHOICES: [Theme, string][] = [
  ['light', 'Light'],
  ['dark', 'Dark'],
  ['system', 'System'],
];

export function ThemeMenu() {
  const { theme, setTheme, highContrast, setHighContrast } = useTheme();
  return (
    <DropdownMenu.Root>
      <DropdownMenu.Trigger asChild>
        <Button variant="ghost" aria-label="Toggle theme">
          {theme === 'light' ? '☀' : theme === 'dark' ? '☾' : '◐'}
        </Button>
      </DropdownMenu.Trigger>
      <DropdownMenu.Portal>
        <DropdownMenu.Content
          align="end"
          className="z-50 min-w-40 rounded border border-neutral-700 bg-neutral-900 p-1 text-sm text-neutral-100 shadow-lg"
        >
          <DropdownMenu.RadioGroup value={theme} onValueChange={(value) => setTheme(value as Theme)}>
            {CHOICES.map(([value, label]) => (
              <DropdownMenu.RadioItem
                key={value}
                value={value}
                className="cursor-pointer rounded px-2 py-1 outline-none data-[highlighted]:bg-neutral-800 data-[state=checked]:text-sky-300"
              >
                {label}
              </DropdownMenu.RadioItem>
            ))}
          </DropdownMenu.RadioGroup>
          <DropdownMenu.Separator className="my-1 h-px bg-neutral-800" />
          <DropdownMenu.CheckboxItem
            checked={highContrast}
            onCheckedChange={(checked) => setHighContrast(checked === true)}
            className="cursor-pointer rounded px-2 py-1 outline-none data-[highlighted]:bg-neutral-800"
          >
            High contrast
          </DropdownMenu.CheckboxItem>
        </DropdownMenu.Content>
      </DropdownMenu.Portal>
    </DropdownMenu.Root>
  );
}
