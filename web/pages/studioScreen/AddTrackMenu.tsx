import { FX_BUS_PRESETS } from '../../studio/edit/fxBus';
import { addBusTrack, addFolderTrack, addFxBus, addTrack, addVcaTrack } from '../../studio/store/trackActions';
import { Button } from '../../ui/Button';
import { AddIcon, ChevronDownIcon } from '../../ui/icons';
import { Menu, MenuItem, MenuLabel, MenuSeparator } from '../../ui/Menu';

const TRACK_CHOICES: [label: string, add: () => boolean][] = [
  ['Audio track', () => addTrack('audio')],
  ['MIDI track', () => addTrack('midi')],
  ['Bus track', addBusTrack],
  ['VCA track', addVcaTrack],
  ['Group', addFolderTrack],
];

export function AddTrackMenu() {
  return (
    <Menu
      trigger={
        <Button size="sm" className="h-7">
          <AddIcon aria-hidden />
          Add track
          <ChevronDownIcon aria-hidden className="text-fg-subtle" />
        </Button>
      }
    >
      {TRACK_CHOICES.map(([label, add]) => (
        <MenuItem key={label} onSelect={add}>
          {label}
        </MenuItem>
      ))}
      <MenuSeparator />
      <MenuLabel>FX buses</MenuLabel>
      {Object.entries(FX_BUS_PRESETS).map(([id, preset]) => (
        <MenuItem key={id} onSelect={() => addFxBus(id)}>
          {preset.label}
        </MenuItem>
      ))}
    </Menu>
  );
}
