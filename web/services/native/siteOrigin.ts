import { webOrigin } from './desktopSignIn';
import { isDesktop } from './shellBridge';

/**
 * The origin of links meant for other people (listening links, embed codes, invite links). In a
 * browser it is the page's own; the desktop window's app://localhost reaches no one else, so there
 * the web edition's origin stands in.
 */
export function siteOrigin(pageOrigin = globalThis.location.origin): string {
  return isDesktop() ? webOrigin : pageOrigin;
}
