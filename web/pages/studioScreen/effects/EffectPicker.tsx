import { useMemo, useState } from 'react';
import { EFFECT_REGISTRY, effectGroups } from '../../../audio/effects/effectRegistry';
import type { PluginInfo } from '../../../services/native/pluginRecords';
import { Button } from '../../../ui/Button';
import { Dialog } from '../../../ui/Dialog';
import { AddIcon, PluginsIcon } from '../../../ui/icons';
import { SearchField } from '../../../ui/SearchField';
import { EFFECT_ICONS } from './effectIcons';

interface PickerEntry {
  /** A registry type, or "external:" and the plug-in's uid. */
  value: string;
  label: string;
  icon: (typeof EFFECT_ICONS)[keyof typeof EFFECT_ICONS];
}

function pickerGroups(plugins: readonly PluginInfo[]): { title: string; entries: PickerEntry[] }[] {
  const groups = effectGroups().map(({ title, types }) => ({
    title,
    entries: types.map((type) => ({
      value: type,
      label: EFFECT_REGISTRY[type].label,
      icon: EFFECT_ICONS[EFFECT_REGISTRY[type].icon],
    })),
  }));
  if (plugins.length === 0) return groups;
  const byName = [...plugins].sort((a, b) => a.name.localeCompare(b.name));
  return [
    ...groups,
    {
      title: 'Plugins',
      entries: byName.map((p) => ({ value: `external:${p.uid}`, label: p.name, icon: PluginsIcon })),
    },
  ];
}

/** "Add Effect": the registry by group, and the catalogue's plug-ins, narrowed by a search. */
export function EffectPicker({ plugins, onPick }: { plugins: readonly PluginInfo[]; onPick: (value: string) => void }) {
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState('');
  const groups = useMemo(() => pickerGroups(plugins), [plugins]);
  const needle = query.trim().toLocaleLowerCase();
  const shown = groups
    .map((g) => ({ ...g, entries: g.entries.filter((e) => e.label.toLocaleLowerCase().includes(needle)) }))
    .filter((g) => g.entries.length > 0);
  return (
    <Dialog
      open={open}
      onOpenChange={(next) => {
        setOpen(next);
        if (!next) setQuery('');
      }}
      title="Add Effect"
      size="lg"
      trigger={
        <Button size="sm" variant="primary">
          <AddIcon aria-hidden />
          Add Effect
        </Button>
      }
    >
      <SearchField label="Search effects" value={query} onChange={setQuery} className="mb-3" />
      {shown.length === 0 && <p className="py-6 text-center text-fg-muted">No effects match “{query.trim()}”.</p>}
      <div className="flex flex-col gap-4">
        {shown.map((group) => (
          <section key={group.title} aria-label={group.title}>
            <h3 className="mb-1.5 text-2xs font-semibold tracking-wide text-fg-subtle uppercase">{group.title}</h3>
            <ul className="grid grid-cols-3 gap-1.5">
              {group.entries.map(({ value, label, icon: Icon }) => (
                <li key={value}>
                  <button
                    type="button"
                    onClick={() => {
                      onPick(value);
                      setOpen(false);
                      setQuery('');
                    }}
                    className="flex w-full items-center gap-2 rounded-md border border-line bg-raised px-2.5 py-1.5 text-left text-sm hover:border-line-strong hover:bg-hover"
                  >
                    <Icon aria-hidden className="size-4 shrink-0 text-fg-muted" />
                    <span className="truncate">{label}</span>
                  </button>
                </li>
              ))}
            </ul>
          </section>
        ))}
      </div>
    </Dialog>
  );
}
