import { useQuery } from '@tanstack/react-query';
import { useEffect, useId, useState } from 'react';
import { useSearchParams } from 'react-router';
import { addCollaboration, listMusicians, musicianHint, roleLabel } from '../../services/backend/musicians';
import { generatePreferences } from '../../services/generation/preferences';
import {
  clampMusicDuration,
  clampSoundEffectDuration,
  MAX_PROMPT_CHARACTERS,
  musicRequest,
  promptProblem,
  refinedPrompt,
  soundEffectRequest,
  type MusicChoices,
} from '../../services/generation/request';
import {
  GENRES,
  KEYS,
  MOODS,
  PROVIDERS,
  SOUND_EFFECT_SECONDS,
  type GenerationKind,
  type Provider,
} from '../../services/generation/vocabulary';
import { useAuth } from '../../services/session/AuthProvider';
import { Button } from '../../ui/Button';
import { classes } from '../../ui/classes';
import { EmptyState } from '../../ui/EmptyState';
import { GenerateIcon, RetryIcon, StopIcon, WarningIcon } from '../../ui/icons';
import { Progress } from '../../ui/Progress';
import { Select } from '../../ui/Select';
import { INPUT_CLASSES, TextField } from '../../ui/TextField';
import { Toggle } from '../../ui/Toggle';
import { formatClock } from '../../ui/clock';
import { PageLayout } from '../layout/PageLayout';
import { PromptBuilder } from './PromptBuilder';
import { ResultPanel } from './ResultPanel';
import { AudioCacheSetting, historyChanged, PromptHistory, RecentList } from './SidePanels';
import { useGenerator, type RunDetails } from './useGenerator';

const ANY = 'any';
const NONE = 'none';
const anyOption = { value: ANY, label: 'Any' };
const options = (values: readonly string[]) => [anyOption, ...values.map((value) => ({ value, label: value }))];

/** Seconds elapsed since `startedAt`, ticking once a second while it is set. */
function useElapsed(startedAt: number | null): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    if (startedAt === null) return;
    const timer = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(timer);
  }, [startedAt]);
  return startedAt === null ? 0 : Math.max(0, (now - startedAt) / 1000);
}

function KindSwitch({
  kind,
  onChange,
  disabled,
}: {
  kind: GenerationKind;
  onChange: (kind: GenerationKind) => void;
  disabled: boolean;
}) {
  const choices: [GenerationKind, string][] = [
    ['music', 'Music'],
    ['sound-effects', 'Sound effects'],
  ];
  return (
    <div
      role="radiogroup"
      aria-label="What to generate"
      className="flex gap-0.5 rounded-md border border-line bg-canvas p-0.5"
    >
      {choices.map(([value, label]) => (
        <button
          key={value}
          type="button"
          role="radio"
          aria-checked={kind === value}
          disabled={disabled}
          onClick={() => onChange(value)}
          className={classes(
            'h-7 rounded px-3 text-xs font-medium',
            kind === value ? 'bg-raised text-fg shadow-sm' : 'text-fg-muted hover:text-fg',
          )}
        >
          {label}
        </button>
      ))}
    </div>
  );
}

function NumberField({
  label,
  value,
  onChange,
  onBlur,
  hint,
  step,
}: {
  label: string;
  value: string;
  onChange: (value: string) => void;
  onBlur?: () => void;
  hint?: string;
  step?: string;
}) {
  return (
    <TextField
      label={label}
      type="number"
      inputMode="decimal"
      step={step}
      value={value}
      hint={hint}
      onChange={(event) => onChange(event.currentTarget.value)}
      onBlur={onBlur}
    />
  );
}

/** "/generate": describe a song or a sound effect, generate it, play it, keep it or take it to the studio. */
export function GeneratePage() {
  const { user } = useAuth();
  const userId = user?.id ?? null;
  const generator = useGenerator(userId);
  const [params, setParams] = useSearchParams();
  const promptId = useId();

  const [kind, setKind] = useState<GenerationKind>(() => generatePreferences.kind());
  const [provider, setProvider] = useState<Provider>(() => generatePreferences.provider());
  const [prompt, setPrompt] = useState(() => params.get('prompt') ?? '');
  const [promptError, setPromptError] = useState<string | null>(null);
  const [lyrics, setLyrics] = useState('');
  const [instrumental, setInstrumental] = useState(false);
  const [genre, setGenre] = useState(ANY);
  const [mood, setMood] = useState(ANY);
  const [key, setKey] = useState(ANY);
  const [bpm, setBpm] = useState('');
  const [duration, setDuration] = useState('30');
  const [musicianId, setMusicianId] = useState(NONE);
  const [revision, setRevision] = useState('');

  // A prompt handed over in the address fills the field once and leaves the address.
  useEffect(() => {
    if (!params.has('prompt') && !params.has('type')) return;
    setParams(
      (current) => {
        const next = new URLSearchParams(current);
        next.delete('prompt');
        next.delete('type');
        return next;
      },
      { replace: true },
    );
  }, [params, setParams]);

  const musicians = useQuery({
    queryKey: ['ai_musicians', userId],
    queryFn: () => listMusicians(userId ?? ''),
    enabled: userId !== null,
  });
  const activeMusicians = (musicians.data ?? []).filter((musician) => musician.isActive);
  const musician = activeMusicians.find((candidate) => candidate.id === musicianId);

  const providerInfo = PROVIDERS.find((p) => p.value === provider) ?? PROVIDERS[0];
  const busy = generator.status !== 'idle';
  const elapsed = useElapsed(generator.startedAt);
  const music = kind === 'music';
  const chosen = (value: string) => (value === ANY ? undefined : value);

  const clampDurationField = () => {
    const seconds = Number.parseFloat(duration);
    const clamped = music ? clampMusicDuration(provider, seconds) : clampSoundEffectDuration(seconds);
    setDuration(String(clamped));
    return clamped;
  };

  const chooseGenre = (value: string) => {
    setGenre(value);
    const remembered = value === ANY ? {} : generatePreferences.genreSettings(value);
    if (remembered.bpm !== undefined) setBpm(String(remembered.bpm));
    if (remembered.key) setKey(remembered.key);
    if (remembered.mood) setMood(remembered.mood);
    if (remembered.duration !== undefined) setDuration(String(remembered.duration));
  };

  const generate = async (options: { prompt?: string; variation?: boolean } = {}) => {
    if (busy) return;
    const text = options.prompt ?? prompt;
    const problem = promptProblem(text);
    setPromptError(problem);
    if (problem) return;
    const seconds = clampDurationField();
    const bpmValue = Number.parseFloat(bpm);
    const details: RunDetails = {
      prompt: text.trim(),
      genre: chosen(genre),
      mood: chosen(mood),
      key: chosen(key),
      bpm: Number.isFinite(bpmValue) && bpmValue > 0 ? bpmValue : undefined,
    };
    const choices: MusicChoices = {
      ...details,
      prompt: text,
      provider,
      duration: seconds,
      lyrics,
      instrumental,
      variation: options.variation,
      musician: musician ? musicianHint(musician) : undefined,
    };
    const request = music ? musicRequest(choices) : soundEffectRequest(text, seconds);
    if (!(await generator.run(request, details))) return;
    historyChanged();
    if (music && musician) {
      const counted = await addCollaboration(musician);
      if (!counted.ok) console.warn(counted.message);
      void musicians.refetch();
    }
  };

  const refine = () => {
    if (!revision.trim()) return;
    const next = refinedPrompt(prompt, revision);
    setPrompt(next);
    setRevision('');
    void generate({ prompt: next });
  };

  return (
    <PageLayout title="Generate">
      <title>Generate · Quorvale</title>
      <div className="mx-auto grid max-w-7xl gap-4 lg:grid-cols-[minmax(0,1fr)_20rem]">
        <div className="flex min-w-0 flex-col gap-4">
          <form
            aria-label="Describe what to generate"
            className="flex flex-col gap-4 rounded-lg border border-line bg-panel p-4"
            onSubmit={(event) => {
              event.preventDefault();
              void generate();
            }}
          >
            <div className="flex flex-wrap items-center justify-between gap-2">
              <KindSwitch
                kind={kind}
                disabled={busy}
                onChange={(next) => {
                  setKind(next);
                  generatePreferences.setKind(next);
                }}
              />
              {music && <p className="text-xs text-fg-subtle">{providerInfo?.description}</p>}
            </div>

            <div className="flex flex-col gap-1">
              <div className="flex justify-between">
                <label htmlFor={promptId} className="text-xs font-medium text-fg-muted">
                  Prompt
                </label>
                <span
                  className={classes(
                    'text-2xs tabular-nums',
                    prompt.length > MAX_PROMPT_CHARACTERS ? 'text-danger-text' : 'text-fg-subtle',
                  )}
                >
                  {prompt.length} / {MAX_PROMPT_CHARACTERS}
                </span>
              </div>
              <textarea
                id={promptId}
                rows={4}
                value={prompt}
                placeholder={
                  music
                    ? 'A warm lo-fi beat with dusty drums, a mellow Rhodes and rain in the background'
                    : 'A heavy wooden door slams shut in a stone hallway'
                }
                aria-invalid={promptError ? true : undefined}
                aria-describedby={promptError ? `${promptId}-error` : undefined}
                onChange={(event) => {
                  setPrompt(event.currentTarget.value);
                  if (promptError) setPromptError(null);
                }}
                onKeyDown={(event) => {
                  if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
                    event.preventDefault();
                    void generate();
                  }
                }}
                className={classes(INPUT_CLASSES, 'h-auto resize-y py-2 leading-relaxed')}
              />
              {promptError && (
                <p id={`${promptId}-error`} role="alert" className="text-xs text-danger-text">
                  {promptError}
                </p>
              )}
            </div>

            {music && (
              <PromptBuilder
                disabled={busy}
                onAdd={(text) => setPrompt((current) => (current.trim() ? `${current.trim()} ${text}` : text))}
              />
            )}

            <div className="grid grid-cols-2 gap-3 sm:grid-cols-3 2xl:grid-cols-6">
              {music && (
                <Select
                  label="Model"
                  value={provider}
                  options={PROVIDERS.map(({ value, label }) => ({ value, label }))}
                  onValueChange={(value) => {
                    setProvider(value as Provider);
                    generatePreferences.setProvider(value as Provider);
                  }}
                />
              )}
              <NumberField
                label="Duration (s)"
                value={duration}
                step="any"
                onChange={setDuration}
                onBlur={clampDurationField}
                hint={
                  music
                    ? `${providerInfo?.minSeconds}–${providerInfo?.maxSeconds} s`
                    : `${SOUND_EFFECT_SECONDS.min}–${SOUND_EFFECT_SECONDS.max} s`
                }
              />
              {music && (
                <>
                  <Select label="Genre" value={genre} options={options(GENRES)} onValueChange={chooseGenre} />
                  <Select label="Mood" value={mood} options={options(MOODS)} onValueChange={setMood} />
                  <Select label="Key" value={key} options={options(KEYS)} onValueChange={setKey} />
                  <NumberField label="BPM" value={bpm} step="1" onChange={setBpm} hint="Empty: any" />
                </>
              )}
            </div>

            {music && (
              <div className="grid gap-3 md:grid-cols-[minmax(0,1fr)_16rem]">
                <div className="flex flex-col gap-1">
                  <label htmlFor={`${promptId}-lyrics`} className="text-xs font-medium text-fg-muted">
                    Lyrics
                  </label>
                  <textarea
                    id={`${promptId}-lyrics`}
                    rows={3}
                    value={lyrics}
                    disabled={provider !== 'elevenlabs'}
                    placeholder={
                      provider === 'elevenlabs'
                        ? 'Optional: the words to sing'
                        : 'Stable Audio makes instrumentals only'
                    }
                    onChange={(event) => setLyrics(event.currentTarget.value)}
                    className={classes(INPUT_CLASSES, 'h-auto resize-y py-2')}
                  />
                </div>
                <div className="flex flex-col gap-3">
                  <Toggle
                    label="Instrumental"
                    description="No vocals"
                    checked={provider === 'stable-audio' || instrumental}
                    disabled={provider === 'stable-audio'}
                    onCheckedChange={setInstrumental}
                  />
                  <Select
                    label="Collaborator"
                    value={musician ? musicianId : NONE}
                    options={[
                      { value: NONE, label: activeMusicians.length ? 'None' : 'No active AI musicians' },
                      ...activeMusicians.map((m) => ({ value: m.id, label: `${m.name} · ${roleLabel(m.role)}` })),
                    ]}
                    onValueChange={setMusicianId}
                  />
                </div>
              </div>
            )}

            <div className="flex flex-wrap items-center gap-2 border-t border-line pt-4">
              <Button type="submit" variant="primary" size="lg" disabled={busy}>
                <GenerateIcon aria-hidden />
                {music ? 'Generate song' : 'Generate sound effect'}
              </Button>
              {generator.status === 'generating' && (
                <Button onClick={generator.cancel}>
                  <StopIcon aria-hidden />
                  Stop waiting
                </Button>
              )}
              {generator.current && !busy && music && (
                <Button onClick={() => void generate({ variation: true })}>
                  <RetryIcon aria-hidden />
                  New take
                </Button>
              )}
              <span className="ml-auto text-2xs text-fg-subtle">Ctrl+Enter generates</span>
            </div>
            {generator.status === 'generating' && (
              <Progress
                label={music ? 'Generating song' : 'Generating sound effect'}
                value={null}
                detail={formatClock(elapsed)}
              />
            )}
            {generator.status === 'checking' && <Progress label="Checking interrupted generations" value={null} />}
          </form>

          {generator.failure && !busy && (
            <div role="alert" className="flex items-start gap-2 rounded-lg border border-danger/50 bg-panel p-3">
              <WarningIcon aria-hidden className="mt-0.5 size-4 shrink-0 text-danger-text" />
              <div className="flex flex-col gap-0.5">
                <p className="text-sm font-semibold text-fg">{generator.failure.title}</p>
                <p className="text-sm text-fg-muted">{generator.failure.description}</p>
              </div>
            </div>
          )}

          {generator.current ? (
            <>
              <ResultPanel item={generator.current} />
              {generator.current.kind === 'music' && (
                <form
                  aria-label="Refine this take"
                  className="flex items-end gap-2"
                  onSubmit={(event) => {
                    event.preventDefault();
                    refine();
                  }}
                >
                  <TextField
                    label="Refine"
                    className="flex-1"
                    placeholder="More bass in the chorus, slower intro…"
                    value={revision}
                    onChange={(event) => setRevision(event.currentTarget.value)}
                  />
                  <Button type="submit" disabled={busy || !revision.trim()}>
                    Refine
                  </Button>
                </form>
              )}
            </>
          ) : (
            !busy && (
              <EmptyState
                icon={GenerateIcon}
                title="Nothing generated yet"
                description="Describe a song or a sound effect above. The result plays here, ready to save to your library or open in the studio."
                className="rounded-lg border border-dashed border-line-strong"
              />
            )
          )}
        </div>

        <aside aria-label="Generations and settings" className="flex flex-col gap-4">
          <RecentList items={generator.items} current={generator.current} onChoose={generator.setCurrent} />
          <PromptHistory onUse={setPrompt} />
          <AudioCacheSetting />
        </aside>
      </div>
    </PageLayout>
  );
}
