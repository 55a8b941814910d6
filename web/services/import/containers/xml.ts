/**
 * The import's own XML reader: one tolerant pass over the text into a small element tree, without
 * validation or namespaces, so that files other programs wrote a little wrongly (unquoted or bare
 * attributes, unknown entities, stray top-level elements) still read. A prune rule lets a caller keep an
 * element but skip everything inside it (an Ableton set's device internals), which saves most of the
 * work on large sets. Every failure is an `XmlError` value.
 */
import { attempt, fail, type Result } from '../result';

export interface XmlElement {
  tag: string;
  /** Attribute name → decoded value (an object without prototype, so any name is safe as a key). */
  attrs: Record<string, string>;
  children: XmlElement[];
  /** Character data directly inside the element, trimmed pieces concatenated. */
  text?: string;
}

/** Answers true when the element should be kept without its insides. */
export type PruneRule = (tag: string, parentTag: string | undefined) => boolean;

const NAMED_ENTITIES: Record<string, string> = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" };
const MAX_CODE_POINT = 0x10ffff;

/** Decodes the five predefined entities and character references; anything else stays as written. */
export function decodeEntities(text: string): string {
  if (!text.includes('&')) return text;
  return text.replace(/&(#[xX][0-9a-fA-F]+|#[0-9]+|[A-Za-z][\w.-]*);/g, (whole, body: string) => {
    if (body[0] !== '#') return NAMED_ENTITIES[body] ?? whole;
    const hex = body[1] === 'x' || body[1] === 'X';
    const code = hex ? parseInt(body.slice(2), 16) : parseInt(body.slice(1), 10);
    return code <= MAX_CODE_POINT ? String.fromCodePoint(code) : whole;
  });
}

function isSpace(code: number): boolean {
  return code === 0x20 || code === 0x0a || code === 0x09 || code === 0x0d;
}

/** Ends a name: white space, "/", ">" (and "=" for attribute names). */
function isNameEnd(code: number, attribute: boolean): boolean {
  return isSpace(code) || code === 0x2f || code === 0x3e || (attribute && code === 0x3d);
}

function xmlFail(message: string): never {
  return fail('XmlError', message);
}

function truncatedInside(tag: string): never {
  return xmlFail(`Document ended inside <${tag}> — the file is truncated or incomplete`);
}

function appendText(element: XmlElement, text: string): void {
  element.text = element.text === undefined ? text : element.text + text;
}

class Reader {
  private at = 0;
  private root: XmlElement | undefined;
  private readonly open: XmlElement[] = [];
  /** Open elements inside a pruned one; while above 0, nothing is kept. */
  private skipping = 0;

  constructor(
    private readonly text: string,
    private readonly prune: PruneRule | undefined,
  ) {}

  read(): XmlElement {
    const { text } = this;
    while (this.at < text.length) {
      const lt = text.indexOf('<', this.at);
      const end = lt === -1 ? text.length : lt;
      if (end > this.at && this.skipping === 0) this.characterData(this.at, end);
      if (lt === -1) break;
      this.at = lt;
      this.markup();
    }
    const innermost = this.open[this.open.length - 1];
    if (innermost) truncatedInside(innermost.tag);
    if (!this.root) xmlFail('No XML element found');
    return this.root;
  }

  private characterData(start: number, end: number): void {
    const innermost = this.open[this.open.length - 1];
    if (!innermost) return;
    const piece = this.text.slice(start, end).trim();
    if (piece !== '') appendText(innermost, decodeEntities(piece));
  }

  /** Skips to just past `terminator`, or to the end of the text. */
  private skipPast(terminator: string): string {
    const end = this.text.indexOf(terminator, this.at);
    const stop = end === -1 ? this.text.length : end;
    const inside = this.text.slice(this.at, stop);
    this.at = end === -1 ? this.text.length : end + terminator.length;
    return inside;
  }

  private markup(): void {
    const { text } = this;
    const next = text.charCodeAt(this.at + 1);
    if (next === 0x3f /* ? */) {
      this.at += 2;
      this.skipPast('?>');
    } else if (next === 0x21 /* ! */) {
      if (text.startsWith('<!--', this.at)) {
        this.at += 4;
        this.skipPast('-->');
      } else if (text.startsWith('<![CDATA[', this.at)) {
        this.at += 9;
        const data = this.skipPast(']]>');
        const innermost = this.open[this.open.length - 1];
        if (innermost && this.skipping === 0) appendText(innermost, data);
      } else {
        this.at += 2;
        this.skipPast('>');
      }
    } else if (next === 0x2f /* / */) {
      this.closingTag();
    } else {
      this.startTag();
    }
  }

  private readName(attribute: boolean): string {
    const { text } = this;
    const start = this.at;
    while (this.at < text.length && !isNameEnd(text.charCodeAt(this.at), attribute)) this.at++;
    return text.slice(start, this.at);
  }

  private skipSpace(): void {
    while (this.at < this.text.length && isSpace(this.text.charCodeAt(this.at))) this.at++;
  }

  private closingTag(): void {
    this.at += 2;
    const name = this.readName(false);
    this.skipPast('>');
    if (this.skipping > 0) {
      this.skipping--;
      return;
    }
    const innermost = this.open.pop();
    if (!innermost) xmlFail(`Unexpected closing tag </${name}>`);
    if (innermost.tag !== name) xmlFail(`Mismatched closing tag: expected </${innermost.tag}>, found </${name}>`);
  }

  /** Reads attributes up to ">" or "/>"; answers whether the element is empty. */
  private attributes(tag: string, attrs: Record<string, string> | undefined): boolean {
    const { text } = this;
    for (;;) {
      this.skipSpace();
      if (this.at >= text.length) truncatedInside(tag);
      const code = text.charCodeAt(this.at);
      if (code === 0x3e /* > */) {
        this.at++;
        return false;
      }
      if (code === 0x2f /* / */) {
        this.at++;
        if (text.charCodeAt(this.at) === 0x3e) {
          this.at++;
          return true;
        }
        continue;
      }
      const name = this.readName(true);
      if (name === '') {
        this.at++; // a stray "=" with no name before it
        continue;
      }
      this.skipSpace();
      let value = '';
      if (text.charCodeAt(this.at) === 0x3d /* = */) {
        this.at++;
        this.skipSpace();
        const quote = text[this.at];
        if (quote === '"' || quote === "'") {
          const close = text.indexOf(quote, this.at + 1);
          if (close === -1) truncatedInside(tag);
          value = text.slice(this.at + 1, close);
          this.at = close + 1;
        } else {
          value = this.readName(false);
        }
      }
      if (attrs) attrs[name] = decodeEntities(value);
    }
  }

  private startTag(): void {
    this.at += 1;
    const tag = this.readName(false);
    if (this.skipping > 0) {
      if (!this.attributes(tag, undefined)) this.skipping++;
      return;
    }
    const attrs = Object.create(null) as Record<string, string>;
    const empty = this.attributes(tag, attrs);
    const element: XmlElement = { tag, attrs, children: [] };
    const parent = this.open[this.open.length - 1];
    if (parent) parent.children.push(element);
    else if (this.root) return this.skipStray(empty);
    else this.root = element;
    if (empty) return;
    if (this.prune?.(tag, parent?.tag)) this.skipping = 1;
    else this.open.push(element);
  }

  /** A further top-level element is dropped with everything inside it. */
  private skipStray(empty: boolean): void {
    if (!empty) this.skipping = 1;
  }
}

export function parseXml(text: string, prune?: PruneRule): Result<XmlElement> {
  return attempt(() => new Reader(text, prune).read());
}
