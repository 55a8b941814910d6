import { gzipSync } from 'node:zlib';
import { describe, expect, it } from 'vitest';
import { errorOf, fixture, text, valueOf } from '../testing/fixtures';
import { readProjectText } from './projectText';

describe('gzip-or-plain project text', () => {
  it('reads a set compressed by gzip and the same set stored plain to the same text', () => {
    const plain = valueOf(readProjectText(fixture('set.xml')));
    expect(valueOf(readProjectText(fixture('set.als.gz')))).toBe(plain);
    expect(plain).toBe(text(fixture('set.xml')));
  });

  it('fails on compressed data that is cut short', () => {
    const cut = fixture('set.als.gz').subarray(0, 40);
    expect(errorOf(readProjectText(cut))).toEqual({
      name: 'GzipError',
      message:
        'This project file is corrupt or incomplete — its compressed data could not be read. Re-copy it from the original location and try again.',
    });
  });

  it('stops a gzip bomb at the limit, whatever its trailer claims', () => {
    const bomb = new Uint8Array(gzipSync(new Uint8Array(10 * 1024 * 1024)));
    bomb.set([0, 4, 0, 0], bomb.length - 4); // the trailer's size: 1 KB
    expect(errorOf(readProjectText(bomb, 1024 * 1024)).message).toBe(
      'This project file expands to more than 1 MB — it is damaged or not a project file.',
    );
  });

  it('reads one byte, or none, as text', () => {
    expect(valueOf(readProjectText(new Uint8Array([0x1f])))).toBe('\u001f');
    expect(valueOf(readProjectText(new Uint8Array()))).toBe('');
  });
});
