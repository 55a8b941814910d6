/** Questions asked of an XML element tree: children by tag, paths, descendants and typed attributes. */
import type { XmlElement } from './xml';

export function child(element: XmlElement | undefined, tag: string): XmlElement | undefined {
  return element?.children.find((candidate) => candidate.tag === tag);
}

export function children(element: XmlElement | undefined, tag: string): XmlElement[] {
  return element ? element.children.filter((candidate) => candidate.tag === tag) : [];
}

/** Follows a path of child tags separated by "/", taking the first child with each tag. */
export function childAt(element: XmlElement | undefined, path: string): XmlElement | undefined {
  let current = element;
  for (const tag of path.split('/')) current = child(current, tag);
  return current;
}

/** Descendants with the tag in document order, the element itself excluded; at most `limit` of them. */
export function descendants(element: XmlElement | undefined, tag: string, limit = Infinity): XmlElement[] {
  const found: XmlElement[] = [];
  if (!element) return found;
  // Depth-first without recursion: a file can nest far deeper than the call stack allows.
  const stack: XmlElement[] = [...element.children].reverse();
  while (stack.length > 0 && found.length < limit) {
    const next = stack.pop() as XmlElement;
    if (next.tag === tag) found.push(next);
    for (let i = next.children.length - 1; i >= 0; i--) stack.push(next.children[i] as XmlElement);
  }
  return found;
}

export function attr(element: XmlElement | undefined, name: string): string | undefined {
  return element?.attrs[name];
}

const NUMBER = /^[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$/;

/** A decimal number; absent, empty or non-numeric text gives undefined. */
export function parseNumber(text: string | undefined): number | undefined {
  const trimmed = text?.trim();
  if (!trimmed || !NUMBER.test(trimmed)) return undefined;
  const value = Number(trimmed);
  return Number.isFinite(value) ? value : undefined;
}

export function attrNumber(element: XmlElement | undefined, name: string): number | undefined {
  return parseNumber(attr(element, name));
}

export function attrFlag(element: XmlElement | undefined, name: string): boolean {
  const value = attr(element, name);
  return value === 'true' || value === '1';
}

/** The "Value" attribute of the first child with the tag: how Ableton stores most settings. */
export function valueOf(element: XmlElement | undefined, tag: string): string | undefined {
  return attr(child(element, tag), 'Value');
}

export function numberValueOf(element: XmlElement | undefined, tag: string): number | undefined {
  return parseNumber(valueOf(element, tag));
}

export function flagValueOf(element: XmlElement | undefined, tag: string): boolean {
  return attrFlag(child(element, tag), 'Value');
}
