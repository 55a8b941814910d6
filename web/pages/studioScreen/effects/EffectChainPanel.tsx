import { useState } from 'react';
import { feedback } from '../../../services/feedback';
import { effectChain, savedEffectsOf, type ChainOwner } from '../../../studio/edit/effectChain';
import { saveChain } from '../../../studio/persistence/savedEffectChains';
import {
  addEffect,
  addExternalEffect,
  addPresetEffect,
  loadSavedChain,
  pasteEffect,
} from '../../../studio/store/effectActions';
import { useStudio } from '../../../studio/store/studioStore';
import { Button } from '../../../ui/Button';
import { EmptyState } from '../../../ui/EmptyState';
import { PluginsIcon, SaveIcon } from '../../../ui/icons';
import { addWebPluginByUrl } from './addWebPluginFlow';
import { usePluginCatalogue } from '../../settings/plugins/usePluginCatalogue';
import { EffectCard } from './EffectCard';
import { useEffectClipboard } from './effectClipboard';
import { EffectPicker } from './EffectPicker';
import { PresetsDialog } from './PresetsDialog';

const EXTERNAL = 'external:';

async function saveChainAs(inserts: Parameters<typeof savedEffectsOf>[0]) {
  const name = await feedback.prompt({
    title: 'Save effect chain',
    description: 'Name this preset so you can reuse the chain later.',
    placeholder: 'My chain',
    confirmText: 'Save preset',
  });
  if (name === null || !name.trim()) return;
  const { error } = saveChain({ name: name.trim(), effects: savedEffectsOf(inserts) });
  feedback.notify(error ? { kind: 'error', title: error } : { kind: 'success', title: 'Effect chain saved!' });
}

/** "Effects Chain": one track's (or the master's) inserts in order, and the ways to add to them. */
export function EffectChainPanel({ owner, title }: { owner: ChainOwner; title: string }) {
  const inserts = useStudio((s) => effectChain(s.project, owner));
  const tempo = useStudio((s) => s.project.bpm);
  const plugins = usePluginCatalogue().plugins;
  const copied = useEffectClipboard((s) => s.copied);
  const [dragOver, setDragOver] = useState<number | null>(null);
  if (!inserts) return null;

  const pick = (value: string) =>
    value.startsWith(EXTERNAL)
      ? addExternalEffect(owner, plugins, value.slice(EXTERNAL.length))
      : addEffect(owner, value);

  return (
    <section aria-label={`Effects Chain: ${title}`} className="flex min-h-0 flex-1 flex-col">
      <header className="flex items-center gap-2 border-b border-line px-4 py-2">
        <h3 className="text-sm font-semibold">Effects Chain</h3>
        <span className="truncate text-sm text-fg-muted">{title}</span>
        <div className="ml-auto flex items-center gap-2">
          <PresetsDialog
            onPreset={(preset) => addPresetEffect(owner, preset)}
            onChain={(chain) => loadSavedChain(owner, chain)}
          />
          <Button
            size="sm"
            disabled={!copied}
            title={copied ? `Paste ${copied.name}` : 'Copy an effect from its card menu first'}
            onClick={() => copied && pasteEffect(owner, copied)}
          >
            Paste
          </Button>
          <Button size="sm" disabled={inserts.length === 0} onClick={() => void saveChainAs(inserts)}>
            <SaveIcon aria-hidden />
            Save chain
          </Button>
          <Button size="sm" onClick={() => void addWebPluginByUrl(owner)}>
            <PluginsIcon aria-hidden />
            Add plugin by URL
          </Button>
          <EffectPicker plugins={plugins} onPick={pick} />
        </div>
      </header>
      {inserts.length === 0 ? (
        <EmptyState title="No effects added" description="Add effects to shape your sound" />
      ) : (
        <ol aria-label="Inserts" className="flex flex-wrap items-start gap-3 overflow-auto p-4">
          {inserts.map((insert, index) => (
            <EffectCard
              key={insert.id}
              owner={owner}
              insert={insert}
              index={index}
              count={inserts.length}
              tempo={tempo}
              blend={owner !== 'master'}
              dragOver={dragOver === index}
              onDragOverIndex={setDragOver}
            />
          ))}
        </ol>
      )}
    </section>
  );
}
