/**
 * The origins the user approved for Web Audio Modules, kept in this browser's local storage as a
 * JSON array of origins. Anything unreadable there counts as no approval.
 */
export const TRUSTED_ORIGINS_KEY = 'quorvale.wam.trustedOrigins';

export function approvedOrigins(): string[] {
  try {
    const value: unknown = JSON.parse(localStorage.getItem(TRUSTED_ORIGINS_KEY) ?? '[]');
    return Array.isArray(value) ? value.filter((item): item is string => typeof item === 'string') : [];
  } catch {
    return [];
  }
}

export function isOriginApproved(origin: string): boolean {
  return approvedOrigins().includes(origin);
}

function write(origins: readonly string[]): void {
  try {
    localStorage.setItem(TRUSTED_ORIGINS_KEY, JSON.stringify([...new Set(origins)]));
  } catch (error) {
    console.warn(`Could not store ${TRUSTED_ORIGINS_KEY}:`, error);
  }
}

export function approveOrigin(origin: string): void {
  write([...approvedOrigins(), origin]);
}

/** Takes back an approval; plug-ins from the origin are refused again until approved anew. */
export function forgetOrigin(origin: string): void {
  write(approvedOrigins().filter((item) => item !== origin));
}
