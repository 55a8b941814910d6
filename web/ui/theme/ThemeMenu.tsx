import { IconButton } from '../IconButton';
import { DarkThemeIcon, LightThemeIcon, SystemThemeIcon } from '../icons';
import { Menu, MenuCheckboxItem, MenuRadioGroup, MenuRadioItem, MenuSeparator } from '../Menu';
import { useTheme, type Theme } from './theme';

const CHOICES: [Theme, string][] = [
  ['light', 'Light'],
  ['dark', 'Dark'],
  ['system', 'System'],
];

const ICONS = { light: LightThemeIcon, dark: DarkThemeIcon, system: SystemThemeIcon };

export function ThemeMenu() {
  const { theme, setTheme, highContrast, setHighContrast } = useTheme();
  return (
    <Menu align="end" trigger={<IconButton icon={ICONS[theme]} label="Toggle theme" />}>
      <MenuRadioGroup value={theme} onValueChange={(value) => setTheme(value as Theme)}>
        {CHOICES.map(([value, label]) => (
          <MenuRadioItem key={value} value={value}>
            {label}
          </MenuRadioItem>
        ))}
      </MenuRadioGroup>
      <MenuSeparator />
      <MenuCheckboxItem checked={highContrast} onCheckedChange={(checked) => setHighContrast(checked === true)}>
        High contrast
      </MenuCheckboxItem>
    </Menu>
  );
}
