import { SignJWT, jwtVerify, errors as joseErrors } from 'jose';
import { randomBytes } from 'node:crypto';
import { chmod, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { ApiError } from '../http/errors.js';
import type { Claims, Role } from '../db/database.js';

const ISSUER = 'quorvale-local';
const ROLES: readonly Role[] = ['anon', 'authenticated', 'service_role'];
/** The public and service keys identify the installation, not a person: they last until 2100. */
const KEYS_EXPIRE_AT = 4_102_444_800;

/**
 * The per-installation signing secret, created on first start inside the data folder, readable
 * only by its owner, never printed.
 */
export async function loadSecret(dataDir: string): Promise<Uint8Array> {
  const file = join(dataDir, 'jwt-secret');
  try {
    const text = (await readFile(file, 'utf8')).trim();
    if (text.length >= 43) return new Uint8Array(Buffer.from(text, 'base64url'));
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code !== 'ENOENT') throw error;
  }
  const secret = randomBytes(48);
  try {
    await writeFile(file, secret.toString('base64url') + '\n', { mode: 0o600, flag: 'wx' });
  } catch (error) {
    // Another process sharing the folder made it first: every process must sign with that one.
    if ((error as NodeJS.ErrnoException).code === 'EEXIST') return loadSecret(dataDir);
    throw error;
  }
  await chmod(file, 0o600);
  return new Uint8Array(secret);
}

export interface AccessTokenSubject {
  userId: string;
  email: string;
  sessionId: string;
  appMetadata: unknown;
  userMetadata: unknown;
}

/** Signs and verifies the HS256 tokens of sessions, keys and signed object addresses. */
export class Tokens {
  private constructor(
    private readonly secret: Uint8Array,
    readonly anonKey: string,
    readonly serviceKey: string,
  ) {}

  static async create(secret: Uint8Array): Promise<Tokens> {
    const key = (role: Role) =>
      new SignJWT({ role })
        .setProtectedHeader({ alg: 'HS256', typ: 'JWT' })
        .setIssuer(ISSUER)
        .setIssuedAt(0)
        .setExpirationTime(KEYS_EXPIRE_AT)
        .sign(secret);
    return new Tokens(secret, await key('anon'), await key('service_role'));
  }

  async signAccessToken(
    subject: AccessTokenSubject,
    lifetimeSeconds: number,
  ): Promise<{ token: string; expiresAt: number }> {
    const now = Math.floor(Date.now() / 1000);
    const expiresAt = now + lifetimeSeconds;
    const token = await new SignJWT({
      role: 'authenticated',
      aud: 'authenticated',
      email: subject.email,
      session_id: subject.sessionId,
      app_metadata: subject.appMetadata,
      user_metadata: subject.userMetadata,
      aal: 'aal1',
    })
      .setProtectedHeader({ alg: 'HS256', typ: 'JWT' })
      .setIssuer(ISSUER)
      .setSubject(subject.userId)
      .setIssuedAt(now)
      .setExpirationTime(expiresAt)
      .sign(this.secret);
    return { token, expiresAt };
  }

  /** Verifies a bearer token or key; any fault is a 401 with a clear reason. */
  async verify(token: string): Promise<Claims> {
    try {
      const { payload } = await jwtVerify(token, this.secret, { issuer: ISSUER, algorithms: ['HS256'] });
      const role = payload.role as Role;
      if (!ROLES.includes(role)) throw new ApiError(401, 'PGRST301', 'JWT carries an unknown role');
      if (role === 'authenticated' && (typeof payload.sub !== 'string' || typeof payload.session_id !== 'string')) {
        throw new ApiError(401, 'PGRST301', 'JWT has no subject');
      }
      return payload as Claims;
    } catch (error) {
      if (error instanceof ApiError) throw error;
      if (error instanceof joseErrors.JWTExpired) throw new ApiError(401, 'PGRST303', 'JWT expired');
      throw new ApiError(401, 'PGRST301', 'Invalid JWT');
    }
  }

  /** A token that grants reading one object until it expires. */
  async signObject(objectKey: string, expiresInSeconds: number): Promise<string> {
    const now = Math.floor(Date.now() / 1000);
    return new SignJWT({ url: objectKey })
      .setProtectedHeader({ alg: 'HS256', typ: 'JWT' })
      .setIssuer(ISSUER)
      .setIssuedAt(now)
      .setExpirationTime(now + expiresInSeconds)
      .sign(this.secret);
  }

  /** The object key a signed address grants, or a 400 error for a wrong or expired token. */
  async verifyObject(token: string): Promise<string> {
    try {
      const { payload } = await jwtVerify(token, this.secret, { issuer: ISSUER, algorithms: ['HS256'] });
      if (typeof payload.url !== 'string') throw new Error('not an object token');
      return payload.url;
    } catch (error) {
      if (error instanceof joseErrors.JWTExpired) throw new ApiError(400, 'InvalidJWT', 'jwt expired');
      throw new ApiError(400, 'InvalidJWT', 'invalid signature');
    }
  }
}
