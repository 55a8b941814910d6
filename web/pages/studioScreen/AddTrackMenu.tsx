import { DropdownMenu } from 'radix-ui';
import { FX_BUS_PRESETS } from '../../studio/edit/fxBus';
import { addBusTrack, addFolderTrack, addFxBus, addTrack, addVcaTrack } from '../../studio/store/trackActions';
import { Button } from '../../ui/Button';

const MENU = 'z-50 min-w-48 rounded border border-neutral-700 bg-neutral-900 p-1 text-sm text-neutral-100 shadow-lg';
const ITEM = 'cursor-pointer rounded px-2 py-1 outline-none data-[highlighted]:bg-neutral-800';

const TRACK_CHOICES: [label: string, add: () => boolean][] = [
  ['Audio track', () => addTrack('audio')],
  ['MIDI track', () => addTrack('midi')],
  ['Bus track', addBusTrack],
  ['VCA track', addVcaTrack],
  ['Group', addFolderTrack],
];

export function AddTrackMenu() {
  return (
    <DropdownMenu.Root>
      <DropdownMenu.Trigger asChild>
        <Button variant="primary">+ Add track</Button>
      </DropdownMenu.Trigger>
      <DropdownMenu.Portal>
        <DropdownMenu.Content align="start" className={MENU}>
          {TRACK_CHOICES.map(([label, add]) => (
            <DropdownMenu.Item key={label} className={ITEM} onSelect={add}>
              {label}
            </DropdownMenu.Item>
          ))}
          <DropdownMenu.Separator className="my-1 h-px bg-neutral-800" />
          <DropdownMenu.Label className="px-2 py-1 text-xs font-semibold text-neutral-400">FX buses</DropdownMenu.Label>
          {Object.entries(FX_BUS_PRESETS).map(([id, preset]) => (
            <DropdownMenu.Item key={id} className={ITEM} onSelect={() => addFxBus(id)}>
              {preset.label}
            </DropdownMenu.Item>
          ))}
        </DropdownMenu.Content>
      </DropdownMenu.Portal>
    </DropdownMenu.Root>
  );
}
