/**
 * Which addresses a Web Audio Module may be loaded from. A module runs inside the page with
 * everything the page may do, so it must come over HTTPS (plain HTTP only from this computer), and
 * from an origin that is on the built-in list or that the user approved.
 */

/** The published module registries trusted without asking. */
export const TRUSTED_WAM_ORIGINS: readonly string[] = [
  'https://www.webaudiomodules.com',
  'https://webaudiomodules.com',
  'https://mainline.i3s.unice.fr',
];

export const NOT_A_URL_REFUSAL = 'That plugin address is not a URL.';
export const PLAIN_HTTP_REFUSAL =
  'Plugins must be served over HTTPS. A plugin loaded over plain HTTP can be replaced in transit, and it would run with full access to your account.';

export function notApprovedRefusal(origin: string): string {
  return `Plugins from ${origin} have not been allowed yet. Approve the developer first.`;
}

/** What the user is asked before plug-ins from an origin may run. */
export function approvalPrompt(origin: string): string {
  return `Plugins from ${origin} will run as part of Quorvale, with the same access to your account and projects that Quorvale itself has. Only add plugins from developers you trust. You can remove this permission later in Settings.`;
}

const LOCAL_HOSTS = new Set(['localhost', '127.0.0.1', '[::1]']);

export type OriginCheck = { ok: true; origin: string } | { ok: false; error: string };

/** The origin a module address may load from: any HTTPS origin, plain HTTP only from this computer. */
export function wamOrigin(address: string): OriginCheck {
  let url: URL;
  try {
    url = new URL(address);
  } catch {
    return { ok: false, error: NOT_A_URL_REFUSAL };
  }
  if (url.protocol === 'https:' || (url.protocol === 'http:' && LOCAL_HOSTS.has(url.hostname))) {
    return { ok: true, origin: url.origin };
  }
  return { ok: false, error: PLAIN_HTTP_REFUSAL };
}

/** Whether the user approved an origin; the caller keeps that list (and may ask when it is called). */
export type OriginApproval = (origin: string) => boolean | Promise<boolean>;

/** An allowed origin that is trusted, built in or approved; else the refusal. */
export async function checkWamOrigin(address: string, approved: OriginApproval): Promise<OriginCheck> {
  const check = wamOrigin(address);
  if (!check.ok) return check;
  if (TRUSTED_WAM_ORIGINS.includes(check.origin) || (await approved(check.origin))) return check;
  return { ok: false, error: notApprovedRefusal(check.origin) };
}
