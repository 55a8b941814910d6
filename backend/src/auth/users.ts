import type { Queryable } from '../db/database.js';

export interface UserRow {
  id: string;
  email: string;
  encrypted_password: string | null;
  email_confirmed_at: Date | null;
  last_sign_in_at: Date | null;
  raw_app_meta_data: Record<string, unknown>;
  raw_user_meta_data: Record<string, unknown>;
  created_at: Date;
  updated_at: Date;
}

export const EMAIL_PATTERN = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;
export const MIN_PASSWORD_LENGTH = 6;

export async function findUserByEmail(tx: Queryable, email: string): Promise<UserRow | undefined> {
  const found = await tx.query<UserRow>('select * from auth.users where lower(email) = lower($1)', [email]);
  return found.rows[0];
}

export async function findUsersById(tx: Queryable, id: string): Promise<UserRow[]> {
  return (await tx.query<UserRow>('select * from auth.users where id = $1', [id])).rows;
}

export async function findUserById(tx: Queryable, id: string): Promise<UserRow | undefined> {
  return (await findUsersById(tx, id))[0];
}

const iso = (date: Date | null): string | null => (date ? date.toISOString() : null);

/** The user record as the client library reads it. */
export function userJson(user: UserRow): Record<string, unknown> {
  return {
    id: user.id,
    aud: 'authenticated',
    role: 'authenticated',
    email: user.email,
    email_confirmed_at: iso(user.email_confirmed_at),
    confirmed_at: iso(user.email_confirmed_at),
    phone: '',
    last_sign_in_at: iso(user.last_sign_in_at),
    app_metadata: user.raw_app_meta_data,
    user_metadata: user.raw_user_meta_data,
    identities: [],
    created_at: iso(user.created_at),
    updated_at: iso(user.updated_at),
    is_anonymous: false,
  };
}
