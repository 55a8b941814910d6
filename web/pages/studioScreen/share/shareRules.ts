/** The share dialog's rules and texts, apart from the dialog and the backend. */

import { clamp } from '../../../audio/math';

import type { CollaboratorRole, CollaboratorRow } from '../../../services/backend/projectCollaborators';

export type { CollaboratorRole, CollaboratorRow };

export const ROLE_LABELS: Record<CollaboratorRole, string> = { viewer: 'Viewer', editor: 'Editor', admin: 'Admin' };
export const ROLE_LEGEND = ['Viewer — read only', 'Editor — can edit tracks', 'Admin — full access'];
export const ROLES = Object.keys(ROLE_LABELS) as CollaboratorRole[];

const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

/** The address to invite (trimmed, lower-cased), or why it is refused before asking the backend. */
export function checkInvite(
  email: string,
  collaborators: readonly Pick<CollaboratorRow, 'email'>[],
): { email: string } | { refused: string } {
  const address = email.trim();
  if (!EMAIL.test(address)) return { refused: 'Please enter a valid email address' };
  const lower = address.toLowerCase();
  if (collaborators.some((c) => c.email.toLowerCase() === lower))
    return { refused: 'This person is already a collaborator' };
  return { email: lower };
}

export function invitedNotice(row: Pick<CollaboratorRow, 'email' | 'role' | 'accepted_at'>): string {
  return row.accepted_at
    ? `${row.email} can now open this project as ${ROLE_LABELS[row.role]}`
    : `Invited ${row.email} — they'll get access when they sign up`;
}

export const PLAYER_HEIGHT = { min: 100, max: 600, fallback: 200 };

export function playerHeight(value: number): number {
  if (!Number.isFinite(value) || value === 0) return PLAYER_HEIGHT.fallback;
  return clamp(Math.round(value), PLAYER_HEIGHT.min, PLAYER_HEIGHT.max);
}

export const listeningLink = (origin: string, projectId: string) => `${origin}/play/${projectId}`;

export const studioLink = (origin: string, projectId: string) =>
  `${origin}/studio?project=${encodeURIComponent(projectId)}`;

export function embedCode(origin: string, projectId: string, height: number): string {
  return `<iframe src="${listeningLink(origin, projectId)}?embed=true" width="100%" height="${playerHeight(height)}" frameborder="0" allow="autoplay; encrypted-media" style="border-radius: 8px;"></iframe>`;
}

/** The backend's own text of a failure, else the fallback. */
export function failureText(error: unknown, fallback: string): string {
  const message = typeof error === 'object' && error !== null ? (error as { message?: unknown }).message : undefined;
  return typeof message === 'string' && message.trim() !== '' ? message : fallback;
}
