import type { EffectInsert } from '../../../studio/model/types';
import { usePluginCatalogue } from '../../settings/plugins/usePluginCatalogue';
import { INPUT_CLASSES } from '../../../ui/TextField';
import { Slider } from '../../../ui/Slider';
import { externalParamControl, externalParamValue } from './externalParams';

/** The controls of a plug-in insert, from the plug-in's catalogue entry, or why there are none. */
export function ExternalParams({
  insert,
  onChange,
}: {
  insert: EffectInsert;
  onChange: (id: string, value: number) => void;
}) {
  const plugins = usePluginCatalogue().plugins;
  const ref = insert.external;
  if (!ref) return <p className="text-xs text-fg-subtle">This insert doesn’t say which plugin it is.</p>;
  const plugin = plugins.find((p) => p.uid === ref.uid);
  if (!plugin) {
    return (
      <div className="flex flex-col gap-1 text-xs">
        <p className="text-fg-muted">{ref.name} isn’t available on this computer.</p>
        <p className="text-fg-subtle">
          Its settings are saved and will be used again once the plugin is installed and scanned.
        </p>
      </div>
    );
  }
  if (plugin.params.length === 0)
    return <p className="text-xs text-fg-subtle">{plugin.name} exposes no automatable parameters.</p>;
  return (
    <div className="flex max-h-64 flex-col gap-2 overflow-y-auto pr-1">
      {plugin.params.map((param) => {
        const { label, range, format } = externalParamControl(param);
        const value = externalParamValue(param, insert.parameters[param.id]);
        return range ? (
          <Slider
            key={param.id}
            label={label}
            value={value}
            range={range}
            format={format}
            onChange={(next) => onChange(param.id, next)}
          />
        ) : (
          // Keyed by the value too, so an undo shows in the field.
          <label key={`${param.id}:${value}`} className="flex flex-col gap-1 text-xs text-fg-muted">
            {label}
            <input
              type="number"
              className={INPUT_CLASSES}
              defaultValue={value}
              onBlur={(event) => {
                const next = Number(event.target.value);
                if (event.target.value.trim() !== '' && Number.isFinite(next)) onChange(param.id, next);
              }}
            />
          </label>
        );
      })}
    </div>
  );
}
