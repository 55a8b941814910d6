import { describe, expect, it } from 'vitest';
import { projectRoles } from './roles';

describe('who may edit', () => {
  it('takes each person’s strongest role, counting only accepted invitations', () => {
    const roles = projectRoles({
      ownerId: 'owner',
      collaborators: [
        { user_id: 'ed', role: 'editor', accepted_at: '2026-01-01' },
        { user_id: 'view', role: 'viewer', accepted_at: '2026-01-01' },
        { user_id: 'pending', role: 'editor', accepted_at: null },
        { user_id: 'both', role: 'viewer', accepted_at: '2026-01-01' },
        { user_id: 'owner', role: 'viewer', accepted_at: '2026-01-01' },
      ],
      teamMembers: [
        { user_id: 'both', role: 'member' },
        { user_id: 'lead', role: 'owner' },
        { user_id: 'watcher', role: 'viewer' },
      ],
    });
    expect(Object.fromEntries(roles)).toEqual({
      owner: 'owner',
      ed: 'editor',
      view: 'viewer',
      both: 'editor',
      lead: 'admin',
      watcher: 'viewer',
    });
  });
});
