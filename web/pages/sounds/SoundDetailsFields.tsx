import { Select } from '../../ui/Select';
import { TextField } from '../../ui/TextField';
import { GENRES, KEYS } from '../../services/generation/vocabulary';

/** The sound form as typed; the dialogs turn it into row fields with their own rules. */
export interface SoundDetails {
  title: string;
  description: string;
  genre: string;
  key: string;
  bpm: string;
  tags: string;
}

export const NO_CHOICE = 'none';

export const emptyDetails: SoundDetails = {
  title: '',
  description: '',
  genre: NO_CHOICE,
  key: NO_CHOICE,
  bpm: '',
  tags: '',
};

const choices = (values: readonly string[]) => [
  { value: NO_CHOICE, label: '—' },
  ...values.map((value) => ({ value, label: value })),
];

/** Title, description, genre, key, BPM and tags: the fields uploading and editing share. */
export function SoundDetailsFields({
  details,
  onChange,
  disabled,
  titleError,
}: {
  details: SoundDetails;
  onChange: (details: SoundDetails) => void;
  disabled?: boolean;
  titleError?: string;
}) {
  const field = (name: keyof SoundDetails) => ({
    value: details[name],
    disabled,
    onChange: (event: { target: { value: string } }) => onChange({ ...details, [name]: event.target.value }),
  });
  return (
    <div className="grid grid-cols-2 gap-3">
      <TextField label="Title *" className="col-span-2" error={titleError} {...field('title')} />
      <TextField label="Description" className="col-span-2" {...field('description')} />
      <Select
        label="Genre"
        value={details.genre}
        options={choices(GENRES)}
        disabled={disabled}
        onValueChange={(genre) => onChange({ ...details, genre })}
      />
      <Select
        label="Key"
        value={details.key}
        options={choices(KEYS)}
        disabled={disabled}
        onValueChange={(key) => onChange({ ...details, key })}
      />
      <TextField label="BPM" inputMode="numeric" {...field('bpm')} />
      <TextField label="Tags (comma separated)" placeholder="drums, loop" {...field('tags')} />
    </div>
  );
}

export const chosen = (value: string) => (value === NO_CHOICE ? null : value);
