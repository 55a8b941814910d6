/**
 * The visitor's answer to the cookie banner and the signed-in user's analytics opt-out decide
 * whether usage events go out. Until both are known nothing goes; an unanswered banner is not a yes.
 */

export const CONSENT_KEY = 'quorvale-cookie-consent';
export const CONSENT_EVENT = 'quorvale:cookie-consent';

export type Consent = 'accepted' | 'declined' | null;

export function readConsent(): Consent {
  try {
    const value = localStorage.getItem(CONSENT_KEY);
    return value === 'accepted' || value === 'declined' ? value : null;
  } catch {
    return null;
  }
}

export function writeConsent(answer: 'accepted' | 'declined'): void {
  try {
    localStorage.setItem(CONSENT_KEY, answer);
  } catch (error) {
    console.warn('Could not store the cookie answer:', error);
  }
  window.dispatchEvent(new CustomEvent(CONSENT_EVENT, { detail: answer }));
}

/**
 * Whether usage events may go: undefined while the answer is not known yet (no consent given, or
 * the signed-in user's opt-out still loading).
 */
export function usageAllowed(consent: Consent, optOut: boolean | undefined): boolean | undefined {
  if (consent === 'declined' || optOut === true) return false;
  if (consent === null || optOut === undefined) return undefined;
  return true;
}
