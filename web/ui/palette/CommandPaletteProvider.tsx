import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from 'react';

export interface PaletteCommand {
  id: string;
  label: string;
  group: string;
  icon?: ReactNode;
  /** Display text of the command's shortcut. */
  shortcut?: string;
  onSelect(): void;
}

export interface CommandPaletteValue {
  open: boolean;
  setOpen(open: boolean): void;
  toggle(): void;
  /** Every registered command, flattened in registration order. */
  customCommands: PaletteCommand[];
  /** Adds a list of commands; the returned function removes that list again. */
  registerCommands(list: PaletteCommand[]): () => void;
}

const PaletteContext = createContext<CommandPaletteValue | null>(null);

export function useCommandPalette(): CommandPaletteValue {
  const value = useContext(PaletteContext);
  if (!value) throw new Error('useCommandPalette must be used within a CommandPaletteProvider');
  return value;
}

export function CommandPaletteProvider({ children }: { children: ReactNode }) {
  const [open, setOpen] = useState(false);
  const [lists, setLists] = useState<{ token: object; commands: PaletteCommand[] }[]>([]);

  const toggle = useCallback(() => setOpen((current) => !current), []);

  const registerCommands = useCallback((commands: PaletteCommand[]) => {
    const token = {};
    setLists((current) => [...current, { token, commands }]);
    return () => setLists((current) => current.filter((list) => list.token !== token));
  }, []);

  // Ctrl or Cmd with K toggles the palette anywhere, text fields included.
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if ((event.ctrlKey || event.metaKey) && !event.altKey && !event.shiftKey && event.key.toLowerCase() === 'k') {
        event.preventDefault();
        toggle();
      }
    };
    document.addEventListener('keydown', onKeyDown);
    return () => document.removeEventListener('keydown', onKeyDown);
  }, [toggle]);

  const customCommands = useMemo(() => lists.flatMap((list) => list.commands), [lists]);
  const value = useMemo(
    () => ({ open, setOpen, toggle, customCommands, registerCommands }),
    [open, toggle, customCommands, registerCommands],
  );
  return <PaletteContext.Provider value={value}>{children}</PaletteContext.Provider>;
}

/** Registers commands while the calling component is mounted. */
export function useRegisterCommands(commands: PaletteCommand[]): void {
  const { registerCommands } = useCommandPalette();
  useEffect(() => registerCommands(commands), [commands, registerCommands]);
}
