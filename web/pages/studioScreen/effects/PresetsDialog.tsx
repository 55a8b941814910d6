import { useState } from 'react';
import { EFFECT_PRESETS, type EffectPreset } from '../../../audio/effects/effectPresets';
import { EFFECT_REGISTRY } from '../../../audio/effects/effectRegistry';
import type { SavedEffectChain } from '../../../studio/edit/effectChain';
import { listSavedChains } from '../../../studio/persistence/savedEffectChains';
import { Button } from '../../../ui/Button';
import { Dialog } from '../../../ui/Dialog';
import { Tabs } from '../../../ui/Tabs';

const CARD =
  'flex w-full flex-col items-start gap-1 rounded-md border border-line bg-raised p-2.5 text-left hover:border-line-strong hover:bg-hover';

/** The built-in presets and the user's saved chains; choosing one adds it and closes the dialog. */
export function PresetsDialog({
  onPreset,
  onChain,
}: {
  onPreset: (preset: EffectPreset) => void;
  onChain: (chain: SavedEffectChain) => void;
}) {
  const [open, setOpen] = useState(false);
  // Re-read on every opening: another tab may have saved a chain meanwhile.
  const [saved, setSaved] = useState<SavedEffectChain[]>([]);
  const choose = (apply: () => void) => {
    apply();
    setOpen(false);
  };
  return (
    <Dialog
      open={open}
      onOpenChange={(next) => {
        if (next) setSaved(listSavedChains());
        setOpen(next);
      }}
      title="Presets"
      size="lg"
      trigger={<Button size="sm">Presets</Button>}
    >
      <Tabs
        label="Preset kind"
        tabs={[
          {
            value: 'presets',
            label: 'Effect Presets',
            content: (
              <ul className="grid grid-cols-3 gap-2" aria-label="Effect Presets">
                {EFFECT_PRESETS.map((preset) => (
                  <li key={preset.id}>
                    <button type="button" className={CARD} onClick={() => choose(() => onPreset(preset))}>
                      <span className="text-sm font-medium">{preset.name}</span>
                      <span className="rounded bg-canvas px-1.5 text-2xs text-fg-muted">
                        {EFFECT_REGISTRY[preset.type].label}
                      </span>
                    </button>
                  </li>
                ))}
              </ul>
            ),
          },
          {
            value: 'chains',
            label: 'Saved chains',
            content:
              saved.length === 0 ? (
                <p className="py-6 text-center text-fg-muted">
                  No saved chains yet. Use “Save chain” to keep a chain for later.
                </p>
              ) : (
                <ul className="grid grid-cols-2 gap-2" aria-label="Saved chains">
                  {saved.map((chain, i) => (
                    <li key={`${chain.name}-${i}`}>
                      <button type="button" className={CARD} onClick={() => choose(() => onChain(chain))}>
                        <span className="text-sm font-medium">{chain.name}</span>
                        <span className="text-2xs text-fg-muted">{chain.effects.map((e) => e.name).join(' → ')}</span>
                      </button>
                    </li>
                  ))}
                </ul>
              ),
          },
        ]}
      />
    </Dialog>
  );
}
