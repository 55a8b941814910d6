import { checkInvite, invitedNotice, failureText, type CollaboratorRole, type CollaboratorRow } from './shareRules';
import { inviteCollaborator } from '../../../services/backend/projectCollaborators';

export type InvitationResult = { ok: true; message: string } | { ok: false; message: string };

/**
 * Invites one person: refused addresses never reach the backend; the backend's answer says
 * whether access is immediate or waits for a sign-up.
 */
export async function sendInvitation(
  projectId: string,
  email: string,
  role: CollaboratorRole,
  collaborators: readonly CollaboratorRow[],
  invite: typeof inviteCollaborator = inviteCollaborator,
): Promise<InvitationResult> {
  const checked = checkInvite(email, collaborators);
  if ('refused' in checked) return { ok: false, message: checked.refused };
  try {
    return { ok: true, message: invitedNotice(await invite(projectId, checked.email, role)) };
  } catch (error) {
    return { ok: false, message: failureText(error, 'Failed to send invitation') };
  }
}
