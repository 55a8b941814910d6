import { describe, expect, it, vi } from 'vitest';
import { sendInvitation } from './invitation';
import type { CollaboratorRow } from './shareRules';

const ana: CollaboratorRow = {
  id: 'c1',
  project_id: 'p1',
  email: 'ana@example.test',
  role: 'editor',
  invited_at: '2026-12-14T08:00:00Z',
  accepted_at: '2026-12-14T08:00:00Z',
};

describe('sending an invitation', () => {
  it.each([
    ['a listed address in other letter case', 'ANA@example.test', 'This person is already a collaborator'],
    ['an address without a dot after the "@"', 'ben@localhost', 'Please enter a valid email address'],
  ])('refuses %s without asking the backend', async (_, email, message) => {
    const invite = vi.fn();
    expect(await sendInvitation('p1', email, 'editor', [ana], invite)).toEqual({ ok: false, message });
    expect(invite).not.toHaveBeenCalled();
  });

  it('asks the backend with the trimmed, lower-cased address and the role', async () => {
    const invite = vi.fn(async (_project: string, email: string, role: CollaboratorRow['role']) => ({
      ...ana,
      id: 'c2',
      email,
      role,
      accepted_at: null,
    }));
    expect(await sendInvitation('p1', ' Ben@Example.test ', 'viewer', [ana], invite)).toEqual({
      ok: true,
      message: "Invited ben@example.test — they'll get access when they sign up",
    });
    expect(invite).toHaveBeenCalledWith('p1', 'ben@example.test', 'viewer');
  });

  it('reports the backend’s refusal in its own words, else a general text', async () => {
    const refused = vi
      .fn()
      .mockRejectedValue({ message: 'Only the owner or an admin of this project can invite collaborators' });
    expect(await sendInvitation('p1', 'ben@example.test', 'editor', [], refused)).toEqual({
      ok: false,
      message: 'Only the owner or an admin of this project can invite collaborators',
    });
    const broken = vi.fn().mockRejectedValue(new TypeError(''));
    expect(await sendInvitation('p1', 'ben@example.test', 'editor', [], broken)).toEqual({
      ok: false,
      message: 'Failed to send invitation',
    });
  });
});
