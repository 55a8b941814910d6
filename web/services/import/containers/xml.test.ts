import { describe, expect, it } from 'vitest';
import { errorOf, valueOf } from '../testing/fixtures';
import { decodeEntities, parseXml, type XmlElement } from './xml';
import {
  attr,
  attrFlag,
  attrNumber,
  child,
  childAt,
  children,
  descendants,
  flagValueOf,
  numberValueOf,
  valueOf as valueAttr,
} from './xmlQuery';

/** The tree as plain data, for comparing whole documents. */
function shape(element: XmlElement): unknown {
  return {
    tag: element.tag,
    ...(Object.keys(element.attrs).length > 0 ? { attrs: { ...element.attrs } } : {}),
    ...(element.text !== undefined ? { text: element.text } : {}),
    ...(element.children.length > 0 ? { children: element.children.map(shape) } : {}),
  };
}

const parse = (text: string, prune?: Parameters<typeof parseXml>[1]): XmlElement => valueOf(parseXml(text, prune));

describe('XML reader', () => {
  it('reads elements, attributes in every form, text, CDATA, comments and declarations', () => {
    const document = parse(`<?xml version="1.0"?>
      <!DOCTYPE set>
      <Set a="1" b='two' c=three d e = "spaced">
        <!-- <Ignored/> -->
        <Name>  Kick &amp; Snare  </Name>
        <Raw><![CDATA[<not a tag> & kept]]></Raw>
        <Empty/><Empty x="y"/>
        Mixed <b>bold</b> text
      </Set>
      <Second/>`);
    expect(shape(document)).toEqual({
      tag: 'Set',
      attrs: { a: '1', b: 'two', c: 'three', d: '', e: 'spaced' },
      text: 'Mixedtext',
      children: [
        { tag: 'Name', text: 'Kick & Snare' },
        { tag: 'Raw', text: '<not a tag> & kept' },
        { tag: 'Empty' },
        { tag: 'Empty', attrs: { x: 'y' } },
        { tag: 'b', text: 'bold' },
      ],
    });
  });

  it('decodes the predefined entities and character references, keeping unknown and impossible ones', () => {
    expect(decodeEntities('&#x41;&#66;&lt;&gt;&quot;&apos;&amp;')).toBe('AB<>"\'&');
    expect(decodeEntities('a&nbsp;b &#x110000; &#99999999999; &unknown')).toBe(
      'a&nbsp;b &#x110000; &#99999999999; &unknown',
    );
    expect(parse('<a v="&#x1F3B5;&#x110000;">&#x110000;</a>')).toMatchObject({
      attrs: { v: '🎵&#x110000;' },
      text: '&#x110000;',
    });
  });

  it('keeps attribute names that are also names of object properties as plain attributes', () => {
    const element = parse('<a __proto__="x" constructor="y" toString="z"/>');
    expect([attr(element, '__proto__'), attr(element, 'constructor'), attr(element, 'toString')]).toEqual([
      'x',
      'y',
      'z',
    ]);
    expect(attr(element, 'hasOwnProperty')).toBeUndefined();
  });

  it('keeps a pruned element without its insides, counting nesting to find its end', () => {
    const document = parse(
      '<Set><Devices><Eq><Devices><Inner/></Devices><Band/></Eq><Comp a="1"/></Devices><After/></Set>',
      (_tag, parent) => parent === 'Devices',
    );
    expect(shape(document)).toEqual({
      tag: 'Set',
      children: [{ tag: 'Devices', children: [{ tag: 'Eq' }, { tag: 'Comp', attrs: { a: '1' } }] }, { tag: 'After' }],
    });
  });

  it.each([
    ['', 'No XML element found'],
    ['just text <!-- and a comment -->', 'No XML element found'],
    ['<a><b></a>', 'Mismatched closing tag: expected </b>, found </a>'],
    ['</a>', 'Unexpected closing tag </a>'],
    ['<Set><Tracks><Track Name="x">', 'Document ended inside <Track> — the file is truncated or incomplete'],
    ['<Set><Track Name="unterminated', 'Document ended inside <Track> — the file is truncated or incomplete'],
  ])('fails on %j with its message', (input, message) => {
    expect(errorOf(parseXml(input))).toEqual({ name: 'XmlError', message });
  });

  it('reads nesting far deeper than the call stack without recursion', () => {
    const depth = 100_000;
    const document = parse('<a>'.repeat(depth) + '<leaf/>' + '</a>'.repeat(depth));
    expect(descendants(document, 'leaf')).toHaveLength(1);
  }, 30_000);
});

describe('XML queries', () => {
  const document = parse(`
    <Live>
      <Track Id="1"><Name Value="Bass"/><Volume Value="0.5"/><On Value="true"/><Empty Value=""/><Bad Value="1x"/></Track>
      <Track Id="2"><Deep><Track Id="3"/></Deep></Track>
      <Other/>
    </Live>`);

  it('finds children, paths and descendants in document order, with a limit', () => {
    expect(children(document, 'Track').map((track) => attr(track, 'Id'))).toEqual(['1', '2']);
    expect(attr(childAt(document, 'Track/Name'), 'Value')).toBe('Bass');
    expect(childAt(document, 'Track/Missing/Name')).toBeUndefined();
    expect(descendants(document, 'Track').map((track) => attr(track, 'Id'))).toEqual(['1', '2', '3']);
    expect(descendants(document, 'Track', 2)).toHaveLength(2);
    expect(descendants(child(document, 'Other'), 'Track')).toEqual([]);
  });

  it('reads attributes as numbers and flags, and Value children', () => {
    const track = child(document, 'Track');
    expect(attrNumber(track, 'Id')).toBe(1);
    expect([numberValueOf(track, 'Volume'), numberValueOf(track, 'Empty'), numberValueOf(track, 'Bad')]).toEqual([
      0.5,
      undefined,
      undefined,
    ]);
    expect([flagValueOf(track, 'On'), flagValueOf(track, 'Volume'), attrFlag(parse('<a b="1"/>'), 'b')]).toEqual([
      true,
      false,
      true,
    ]);
    expect(valueAttr(track, 'Name')).toBe('Bass');
  });
});
