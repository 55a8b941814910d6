/**
 * The `ai_musicians` table: the user's AI musician personas. The Generate page offers the active
 * ones as a collaborator; each change answers the text to show.
 */
import { readFlag, readNumber, readString, readStrings, readText, type Fields } from '../readers';
import { backendClient, currentSession } from './client';
import { changed, rowsOf } from './rows';

export const MUSICIAN_ROLES = {
  singer: 'Singer/Vocalist',
  drummer: 'Drummer',
  mixer: 'Audio Mixer',
  synth: 'Synthesizer',
  mastering: 'Mastering Engineer',
  bassist: 'Bassist',
  guitarist: 'Guitarist',
  producer: 'Producer',
} as const;

export type MusicianRole = keyof typeof MUSICIAN_ROLES;

export interface Musician {
  id: string;
  name: string;
  role: MusicianRole | string;
  description: string;
  skills: string[];
  style: string;
  personality: string;
  isActive: boolean;
  collaborations: number;
  createdAt: string;
}

export const MUSICIAN_MESSAGES = {
  created: (name: string) => `Created AI musician: ${name}`,
  signIn: 'You must be logged in to create musicians',
  createFailed: 'Failed to create AI musician',
  updateFailed: 'Failed to update AI musician',
  deleted: 'AI musician deleted',
  deleteFailed: 'Failed to delete AI musician',
} as const;

function readMusician(row: Fields): Musician {
  return {
    id: readString(row.id) ?? '',
    name: readString(row.name) ?? '',
    role: readString(row.role) ?? '',
    description: readString(row.description) ?? '',
    skills: readStrings(row.skills),
    style: readString(row.style) ?? '',
    personality: readString(row.personality) ?? '',
    isActive: readFlag(row.is_active, true),
    collaborations: readNumber(row.collaborations),
    createdAt: readString(row.created_at) ?? '',
  };
}

/** The role's label ("Drummer"), or the stored text for a role this interface does not know. */
export function roleLabel(role: string): string {
  return MUSICIAN_ROLES[role as MusicianRole] ?? role;
}

export type MusicianOutcome = { ok: true; message?: string; musician?: Musician } | { ok: false; message: string };

const MUSICIAN_TABLE = 'ai_musicians';

/** The user's musicians, newest first. Throws the backend's error. */
export async function listMusicians(userId: string): Promise<Musician[]> {
  const query = backendClient()
    .from(MUSICIAN_TABLE)
    .select('*')
    .eq('user_id', userId)
    .order('created_at', { ascending: false });
  return rowsOf(await query, readMusician);
}

export interface NewMusician {
  name: string;
  role: MusicianRole;
  description?: string;
  skills?: string[];
  style?: string;
  personality?: string;
}

export async function createMusician(input: NewMusician): Promise<MusicianOutcome> {
  const userId = (await currentSession().catch(() => null))?.user.id;
  if (!userId) return { ok: false, message: MUSICIAN_MESSAGES.signIn };
  const { data, error } = await backendClient()
    .from(MUSICIAN_TABLE)
    .insert({ ...input, skills: input.skills ?? [], user_id: userId })
    .select('*')
    .single();
  if (error || !data) return { ok: false, message: MUSICIAN_MESSAGES.createFailed };
  const musician = readMusician(data as Fields);
  return { ok: true, musician, message: MUSICIAN_MESSAGES.created(musician.name) };
}

export type MusicianFields = Partial<NewMusician & { is_active: boolean; collaborations: number }>;

export async function updateMusician(id: string, fields: MusicianFields): Promise<MusicianOutcome> {
  try {
    changed(await backendClient().from(MUSICIAN_TABLE).update(fields).eq('id', id).select('id'));
    return { ok: true };
  } catch {
    return { ok: false, message: MUSICIAN_MESSAGES.updateFailed };
  }
}

export const setMusicianActive = (id: string, isActive: boolean) => updateMusician(id, { is_active: isActive });

export async function deleteMusician(id: string): Promise<MusicianOutcome> {
  try {
    changed(await backendClient().from(MUSICIAN_TABLE).delete().eq('id', id).select('id'));
    return { ok: true, message: MUSICIAN_MESSAGES.deleted };
  } catch {
    return { ok: false, message: MUSICIAN_MESSAGES.deleteFailed };
  }
}

/** Counts one more collaboration; the count read just before is the base. */
export async function addCollaboration(musician: Pick<Musician, 'id' | 'collaborations'>): Promise<MusicianOutcome> {
  return updateMusician(musician.id, { collaborations: musician.collaborations + 1 });
}

/** A musician as the prompt names them: the role's label and the style, when set. */
export function musicianHint(musician: Pick<Musician, 'role' | 'style'>): { role?: string; style?: string } {
  return { role: readText(roleLabel(musician.role)), style: readText(musician.style)?.trim() };
}
