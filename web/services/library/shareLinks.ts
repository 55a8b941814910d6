/**
 * Links people send each other: a sound on Discover, a project, a version of one, a published
 * generation. The origin is the page's own in a browser and the web edition's in the desktop
 * window (whose app:// pages reach no one else); every link says it came from a share.
 */
import { siteOrigin } from '../native/siteOrigin';

export type ShareKind = 'sound' | 'project' | 'generation';

/** The path of a shared thing: a version id is written "<project id>@v<n>". */
export function sharePath(kind: ShareKind, id: string): string {
  const encoded = encodeURIComponent(id);
  if (kind === 'sound') return `/discover?sound=${encoded}`;
  if (kind === 'generation') return `/s/${encoded}`;
  const version = /^(.+)@v(\d+)$/.exec(id);
  if (version) {
    return `/studio?project=${encodeURIComponent(version[1] as string)}&version=${version[2]}&shared=true`;
  }
  return `/studio?project=${encoded}&shared=true`;
}

export function shareLink(kind: ShareKind, id: string, origin = siteOrigin()): string {
  const url = new URL(sharePath(kind, id), origin);
  url.searchParams.set('utm_source', 'share-link');
  url.searchParams.set('utm_medium', kind);
  return url.toString();
}
