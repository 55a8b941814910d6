import { Dialog, Tabs } from 'radix-ui';
import { useState } from 'react';
import { CATEGORIES, type ShortcutDefinition } from '../../services/shortcuts/definitions';
import { useKeyboardShortcuts } from '../../services/shortcuts/KeyboardShortcutsProvider';
import { SearchField } from '../../ui/SearchField';
import { ShortcutKeys } from '../../ui/ShortcutKeys';

type Tab = 'current' | 'all' | 'most-used';

function matches(shortcut: ShortcutDefinition, query: string): boolean {
  const text = query.trim().toLowerCase();
  if (!text) return true;
  return [shortcut.name, shortcut.description, shortcut.keys.join(' '), shortcut.category].some((field) =>
    field.toLowerCase().includes(text),
  );
}

export function ShortcutsHelpDialog() {
  const { shortcuts, currentContext, showHelp, setShowHelp } = useKeyboardShortcuts();
  const [query, setQuery] = useState('');
  const [tab, setTab] = useState<Tab>('current');

  const current = shortcuts.filter(
    (shortcut) =>
      shortcut.enabled && (shortcut.global === true || !shortcut.context || shortcut.context === currentContext),
  );
  const lists: Record<Tab, ShortcutDefinition[]> = { current, all: shortcuts, 'most-used': [] };
  const shown = lists[tab].filter((shortcut) => matches(shortcut, query));

  const onOpenChange = (open: boolean) => {
    if (open) {
      setQuery('');
      setTab('current');
    }
    setShowHelp(open);
  };

  return (
    <Dialog.Root open={showHelp} onOpenChange={onOpenChange}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-50 bg-black/60" />
        <Dialog.Content className="fixed top-[8vh] left-1/2 z-50 flex max-h-[84vh] w-[min(44rem,94vw)] -translate-x-1/2 flex-col rounded-lg border border-line-strong bg-panel p-5 text-fg shadow-xl">
          <div className="flex items-center gap-2">
            <Dialog.Title className="text-lg font-semibold">Keyboard Shortcuts</Dialog.Title>
            {currentContext !== 'global' && (
              <span className="rounded bg-sky-900 px-2 py-0.5 text-xs text-accent-text">{currentContext}</span>
            )}
          </div>
          <Dialog.Description className="sr-only">Every keyboard shortcut, grouped by category</Dialog.Description>
          <SearchField
            label="Search shortcuts"
            placeholder="Search shortcuts..."
            value={query}
            onChange={setQuery}
            className="mt-3"
          />
          <Tabs.Root value={tab} onValueChange={(value) => setTab(value as Tab)} className="mt-3 flex min-h-0 flex-col">
            <Tabs.List className="flex gap-1 border-b border-line text-sm">
              {(
                [
                  ['current', `Current Context (${current.length})`],
                  ['all', `All Shortcuts (${shortcuts.length})`],
                  ['most-used', 'Most Used'],
                ] as const
              ).map(([value, label]) => (
                <Tabs.Trigger
                  key={value}
                  value={value}
                  className="px-3 py-1.5 text-fg-muted data-[state=active]:border-b-2 data-[state=active]:border-accent data-[state=active]:text-fg"
                >
                  {label}
                </Tabs.Trigger>
              ))}
            </Tabs.List>
            <div className="mt-3 min-h-0 overflow-y-auto">
              {shown.length === 0 ? (
                <div className="py-10 text-center">
                  <p className="font-medium">{query ? 'No shortcuts found' : 'No shortcuts available'}</p>
                  <p className="text-sm text-fg-muted">
                    {query
                      ? 'Try adjusting your search query'
                      : 'Switch to a different context to see available shortcuts'}
                  </p>
                </div>
              ) : (
                CATEGORIES.map((category) => {
                  const rows = shown.filter((shortcut) => shortcut.category === category.id);
                  if (rows.length === 0) return null;
                  return (
                    <section key={category.id} className="mb-4">
                      <h3 className="mb-1 text-xs font-semibold tracking-wide text-fg-muted uppercase">
                        {category.name} <span className="text-fg-subtle">({rows.length})</span>
                      </h3>
                      <ul className="divide-y divide-line">
                        {rows.map((shortcut) => (
                          <li key={shortcut.id} className="flex items-center gap-3 py-1.5">
                            <div className="flex-1">
                              <p className="text-sm">
                                {shortcut.name}{' '}
                                <span className="ml-1 rounded bg-raised px-1.5 text-[10px] text-fg-muted">
                                  {shortcut.global ? 'Global' : (shortcut.context ?? 'Global')}
                                </span>
                              </p>
                              <p className="text-xs text-fg-subtle">{shortcut.description}</p>
                            </div>
                            <ShortcutKeys keys={shortcut.keys} />
                          </li>
                        ))}
                      </ul>
                    </section>
                  );
                })
              )}
            </div>
          </Tabs.Root>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
