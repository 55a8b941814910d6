import { describe, expect, it } from 'vitest';
import {
  checkInvite,
  embedCode,
  failureText,
  invitedNotice,
  listeningLink,
  playerHeight,
  studioLink,
} from './shareRules';

const listed = [{ email: 'ana@example.test' }, { email: 'ben@studio.example' }];

describe('who may be invited', () => {
  it.each([
    ['no dot after the "@"', 'carla@localhost', 'Please enter a valid email address'],
    ['no "@"', 'carla.example.test', 'Please enter a valid email address'],
    ['a space inside', 'car la@example.test', 'Please enter a valid email address'],
    ['two "@"', 'carla@@example.test', 'Please enter a valid email address'],
    ['a listed address in other letter case', 'Ana@Example.TEST', 'This person is already a collaborator'],
    ['a listed address with spaces around', '  ben@studio.example ', 'This person is already a collaborator'],
  ])('refuses %s', (_, email, refused) => {
    expect(checkInvite(email, listed)).toEqual({ refused });
  });

  it('invites a new address trimmed and lower-cased', () => {
    expect(checkInvite('  Carla.Diaz@Example.test ', listed)).toEqual({ email: 'carla.diaz@example.test' });
  });

  it('says whether access is immediate', () => {
    expect(invitedNotice({ email: 'ana@example.test', role: 'viewer', accepted_at: '2026-12-14T08:00:00Z' })).toBe(
      'ana@example.test can now open this project as Viewer',
    );
    expect(invitedNotice({ email: 'new@example.test', role: 'editor', accepted_at: null })).toBe(
      "Invited new@example.test — they'll get access when they sign up",
    );
  });
});

describe('links and embed code', () => {
  const origin = 'https://quorvale.example';
  const id = '0b0e8c2a-4c1f-4f5e-9a7d-3c2b1a0f9e8d';

  it('embeds the listening page at the chosen height', () => {
    expect(embedCode(origin, id, 320)).toBe(
      `<iframe src="https://quorvale.example/play/${id}?embed=true" width="100%" height="320" frameborder="0" allow="autoplay; encrypted-media" style="border-radius: 8px;"></iframe>`,
    );
  });

  it.each([
    [50, 100],
    [320, 320],
    [900, 600],
    [NaN, 200],
    [0, 200], // an emptied field
  ])('keeps a player height of %s at %s', (asked, height) => {
    expect(playerHeight(asked)).toBe(height);
  });

  it('links to the listening page and to the studio with the project', () => {
    expect(listeningLink(origin, id)).toBe(`${origin}/play/${id}`);
    expect(studioLink(origin, id)).toBe(`${origin}/studio?project=${id}`);
  });

  it('shows the backend’s text of a failure, else the fallback', () => {
    expect(
      failureText(
        { message: 'You can only move a project to a team you are a member of' },
        'Could not move the project',
      ),
    ).toBe('You can only move a project to a team you are a member of');
    expect(failureText(new Error(''), 'Could not move the project')).toBe('Could not move the project');
    expect(failureText('boom', 'Failed to send invitation')).toBe('Failed to send invitation');
  });
});
