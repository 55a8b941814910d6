import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useState, type FormEvent } from 'react';
import {
  createMusician,
  deleteMusician,
  listMusicians,
  MUSICIAN_ROLES,
  roleLabel,
  setMusicianActive,
  type Musician,
  type MusicianOutcome,
  type MusicianRole,
} from '../../services/backend/musicians';
import { useAuth } from '../../services/session/AuthProvider';
import { Button } from '../../ui/Button';
import { EmptyState } from '../../ui/EmptyState';
import { IconButton } from '../../ui/IconButton';
import { AddIcon, DeleteIcon, MusiciansIcon } from '../../ui/icons';
import { showNotice } from '../../ui/notices';
import { Select } from '../../ui/Select';
import { Skeleton } from '../../ui/Skeleton';
import { TextField } from '../../ui/TextField';
import { Toggle } from '../../ui/Toggle';
import { PageLayout } from '../layout/PageLayout';

const ROLE_OPTIONS = Object.entries(MUSICIAN_ROLES).map(([value, label]) => ({ value, label }));

function tell(outcome: MusicianOutcome): void {
  if (!outcome.ok) showNotice({ kind: 'error', title: outcome.message });
  else if (outcome.message) showNotice({ kind: 'success', title: outcome.message });
}

function NewMusicianForm({ onCreated }: { onCreated: () => void }) {
  const [name, setName] = useState('');
  const [role, setRole] = useState<MusicianRole>('producer');
  const [style, setStyle] = useState('');
  const [description, setDescription] = useState('');
  const [skills, setSkills] = useState('');
  const [busy, setBusy] = useState(false);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!name.trim()) return;
    setBusy(true);
    const outcome = await createMusician({
      name: name.trim(),
      role,
      style: style.trim() || undefined,
      description: description.trim() || undefined,
      skills: skills
        .split(',')
        .map((skill) => skill.trim())
        .filter(Boolean),
    });
    setBusy(false);
    tell(outcome);
    if (!outcome.ok) return;
    setName('');
    setStyle('');
    setDescription('');
    setSkills('');
    onCreated();
  };

  return (
    <form
      aria-label="New AI musician"
      onSubmit={(event) => void submit(event)}
      className="grid gap-3 rounded-lg border border-line bg-panel p-4 sm:grid-cols-2 lg:grid-cols-[1fr_12rem_1fr_1fr_auto] lg:items-end"
    >
      <TextField label="Name" value={name} required maxLength={80} onChange={(e) => setName(e.currentTarget.value)} />
      <Select label="Role" value={role} options={ROLE_OPTIONS} onValueChange={(v) => setRole(v as MusicianRole)} />
      <TextField
        label="Style"
        placeholder="Warm, behind-the-beat pocket"
        value={style}
        onChange={(e) => setStyle(e.currentTarget.value)}
      />
      <TextField
        label="Skills"
        placeholder="Brushes, ghost notes"
        value={skills}
        onChange={(e) => setSkills(e.currentTarget.value)}
      />
      <Button type="submit" variant="primary" disabled={busy || !name.trim()}>
        <AddIcon aria-hidden />
        Create
      </Button>
      <TextField
        label="Description"
        className="sm:col-span-2 lg:col-span-5"
        placeholder="What this musician brings to a session"
        value={description}
        onChange={(e) => setDescription(e.currentTarget.value)}
      />
    </form>
  );
}

function MusicianCard({ musician, onChanged }: { musician: Musician; onChanged: () => void }) {
  const change = async (work: Promise<MusicianOutcome>) => {
    tell(await work);
    onChanged();
  };
  return (
    <li className="flex flex-col gap-2 rounded-lg border border-line bg-panel p-3" aria-label={musician.name}>
      <div className="flex items-start justify-between gap-2">
        <div className="flex min-w-0 flex-col">
          <span className="truncate text-sm font-semibold">{musician.name}</span>
          <span className="text-xs text-fg-muted">{roleLabel(musician.role)}</span>
        </div>
        <IconButton
          icon={DeleteIcon}
          size="sm"
          label={`Delete ${musician.name}`}
          onClick={() => void change(deleteMusician(musician.id))}
        />
      </div>
      {musician.style && <p className="text-xs text-fg">{musician.style}</p>}
      {musician.description && <p className="text-xs text-fg-subtle">{musician.description}</p>}
      {musician.skills.length > 0 && (
        <ul aria-label="Skills" className="flex flex-wrap gap-1">
          {musician.skills.map((skill) => (
            <li key={skill} className="rounded bg-raised px-1.5 py-0.5 text-2xs text-fg-muted">
              {skill}
            </li>
          ))}
        </ul>
      )}
      <div className="mt-auto flex items-end justify-between gap-2 border-t border-line pt-2">
        <span className="text-2xs text-fg-subtle">
          {musician.collaborations} collaboration{musician.collaborations === 1 ? '' : 's'}
        </span>
        <Toggle
          label="Active"
          checked={musician.isActive}
          onCheckedChange={(active) => void change(setMusicianActive(musician.id, active))}
        />
      </div>
    </li>
  );
}

/** "/ai-musicians": the user's AI musician personas; the active ones play along on the Generate page. */
export function AiMusiciansPage() {
  const { user } = useAuth();
  const userId = user?.id ?? '';
  const queryClient = useQueryClient();
  const queryKey = ['ai_musicians', userId];
  const musicians = useQuery({ queryKey, queryFn: () => listMusicians(userId), enabled: userId !== '' });
  const refresh = () => void queryClient.invalidateQueries({ queryKey });

  return (
    <PageLayout title="AI Musicians">
      <title>AI Musicians · Quorvale</title>
      <div className="mx-auto flex max-w-6xl flex-col gap-4">
        <p className="text-sm text-fg-muted">
          Virtual players with their own style. Choose an active one as collaborator on the Generate page and the prompt
          asks for their style.
        </p>
        <NewMusicianForm onCreated={refresh} />
        {musicians.isPending ? (
          <Skeleton className="h-32" />
        ) : musicians.isError ? (
          <EmptyState
            title="Failed to load AI musicians"
            actions={<Button onClick={() => void musicians.refetch()}>Try Again</Button>}
          />
        ) : musicians.data.length === 0 ? (
          <EmptyState
            icon={MusiciansIcon}
            title="No AI musicians yet"
            description="Create one above: give them a role and a style, and they can play on your next generation."
            className="rounded-lg border border-dashed border-line-strong"
          />
        ) : (
          <ul aria-label="AI musicians" className="grid grid-cols-[repeat(auto-fill,minmax(16rem,1fr))] gap-3">
            {musicians.data.map((musician) => (
              <MusicianCard key={musician.id} musician={musician} onChanged={refresh} />
            ))}
          </ul>
        )}
      </div>
    </PageLayout>
  );
}
