import { Command } from 'cmdk';
import { useEffect, useMemo, useState } from 'react';
import { useNavigate } from 'react-router';
import { recentCommands, useRecentList } from '../../services/browserStorage/recentList';
import { useCommandPalette, type PaletteCommand } from '../../ui/palette/CommandPaletteProvider';

const NAVIGATION: [id: string, label: string, path: string][] = [
  ['nav-dashboard', 'Dashboard', '/dashboard'],
  ['nav-discover', 'Discover', '/discover'],
  ['nav-generate', 'Generate', '/generate'],
  ['nav-sounds', 'My Sounds', '/sounds'],
  ['nav-studio', 'Studio', '/studio'],
  ['nav-ai-musicians', 'AI Musicians', '/ai-musicians'],
  ['nav-agent', 'AI Agent', '/agent'],
  ['nav-settings', 'Settings', '/settings'],
];

function groupsInOrder(commands: PaletteCommand[]): [string, PaletteCommand[]][] {
  const groups = new Map<string, PaletteCommand[]>();
  for (const command of commands) groups.set(command.group, [...(groups.get(command.group) ?? []), command]);
  return [...groups];
}

export function CommandPalette() {
  const { open, setOpen, customCommands } = useCommandPalette();
  const navigate = useNavigate();
  const [search, setSearch] = useState('');
  const recentIds = useRecentList(recentCommands);
  // Closing clears the search, however the palette was closed.
  const [wasOpen, setWasOpen] = useState(open);
  if (open !== wasOpen) {
    setWasOpen(open);
    if (!open) setSearch('');
  }

  const navigation = useMemo<PaletteCommand[]>(
    () =>
      NAVIGATION.map(([id, label, path]) => ({
        id,
        label,
        group: 'Navigation',
        onSelect: () => {
          setOpen(false);
          void navigate(path);
        },
      })),
    [navigate, setOpen],
  );
  const all = useMemo(() => [...navigation, ...customCommands], [navigation, customCommands]);
  const byId = useMemo(() => new Map(all.map((command) => [command.id, command])), [all]);

  // On opening, forget recent ids whose commands no longer exist.
  useEffect(() => {
    if (!open) return;
    const stored = recentCommands.read();
    const existing = stored.filter((id) => byId.has(id));
    if (existing.length !== stored.length) recentCommands.write(existing);
    // Only on opening: registrations while open must not rewrite the list.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open]);

  const run = (command: PaletteCommand) => {
    recentCommands.push(command.id);
    command.onSelect();
  };
  const recent = recentIds.flatMap((id) => byId.get(id) ?? []);
  const groups: [string, PaletteCommand[]][] = [
    ...(recent.length ? [['Recent', recent] as [string, PaletteCommand[]]] : []),
    ['Navigation', navigation],
    ...groupsInOrder(customCommands),
  ];

  return (
    <Command.Dialog
      open={open}
      onOpenChange={setOpen}
      label="Command palette"
      overlayClassName="fixed inset-0 z-50 bg-black/50"
      contentClassName="fixed top-[15vh] left-1/2 z-50 w-[min(36rem,92vw)] -translate-x-1/2 overflow-hidden rounded-lg border border-neutral-700 bg-neutral-900 text-neutral-100 shadow-2xl"
    >
      <Command.Input
        value={search}
        onValueChange={setSearch}
        placeholder="Search actions, settings, navigation..."
        className="h-11 w-full border-b border-neutral-800 bg-transparent px-4 text-sm outline-none placeholder:text-neutral-500"
      />
      <Command.List className="max-h-[50vh] overflow-y-auto p-2">
        <Command.Empty className="p-4 text-center text-sm text-neutral-400">No results found.</Command.Empty>
        {groups.map(([group, commands]) => (
          <Command.Group
            key={group}
            heading={group}
            className="[&_[cmdk-group-heading]]:px-2 [&_[cmdk-group-heading]]:py-1 [&_[cmdk-group-heading]]:text-xs [&_[cmdk-group-heading]]:text-neutral-500"
          >
            {commands.map((command) => (
              <Command.Item
                key={`${group}:${command.id}`}
                value={`${group}:${command.id}`}
                keywords={[command.label, group]}
                onSelect={() => run(command)}
                className="flex cursor-pointer items-center gap-2 rounded px-2 py-1.5 text-sm data-[selected=true]:bg-neutral-800"
              >
                {command.icon}
                <span className="flex-1">{command.label}</span>
                {command.shortcut && <kbd className="text-xs text-neutral-500">{command.shortcut}</kbd>}
              </Command.Item>
            ))}
          </Command.Group>
        ))}
      </Command.List>
    </Command.Dialog>
  );
}
