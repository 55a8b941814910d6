import { gzipSync } from 'node:zlib';
import { makeBundle, type ProjectBundle } from '../bundle/projectBundle';
import { ok } from '../result';

/** A bundle of in-memory files: path → text or bytes. */
export function bundleOf(files: Record<string, string | Uint8Array>, root = 'project'): ProjectBundle {
  return makeBundle(
    root,
    Object.entries(files).map(([path, content]) => {
      const bytes = typeof content === 'string' ? new TextEncoder().encode(content) : content;
      return { path, size: bytes.length, read: async () => ok(bytes) };
    }),
    false,
  );
}

export function gzipped(text: string): Uint8Array {
  return new Uint8Array(gzipSync(text));
}
