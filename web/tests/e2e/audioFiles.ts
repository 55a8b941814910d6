/** Real audio files and storage access for end-to-end fixtures. */
import { runBackend } from './accounts';

/** A real WAV file: 16-bit mono at 8 kHz, `samples` samples of a repeating ramp (64 by default). */
export function wavBytes(samples = 64): Buffer {
  const data = Buffer.alloc(samples * 2);
  for (let i = 0; i < samples; i++) data.writeInt16LE((i % 64) * 500 - 16000, i * 2);
  const header = Buffer.alloc(44);
  header.write('RIFF', 0);
  header.writeUInt32LE(36 + data.length, 4);
  header.write('WAVEfmt ', 8);
  header.writeUInt32LE(16, 16);
  header.writeUInt16LE(1, 20);
  header.writeUInt16LE(1, 22);
  header.writeUInt32LE(8000, 24);
  header.writeUInt32LE(16000, 28);
  header.writeUInt16LE(2, 32);
  header.writeUInt16LE(16, 34);
  header.write('data', 36);
  header.writeUInt32LE(data.length, 40);
  return Buffer.concat([header, data]);
}

export const service = () => {
  const { url, serviceKey } = runBackend();
  return { url, headers: { apikey: serviceKey, Authorization: `Bearer ${serviceKey}` } };
};

/** Stores a file with the service key; returns its public-form address, as rows store it. */
export async function putObject(bucket: string, path: string, body: Buffer): Promise<string> {
  const { url, headers } = service();
  const response = await fetch(`${url}/storage/v1/object/${bucket}/${path}`, {
    method: 'POST',
    headers: { ...headers, 'Content-Type': 'audio/wav' },
    body: new Uint8Array(body),
  });
  if (!response.ok) throw new Error(`upload: ${response.status} ${await response.text()}`);
  return `${url}/storage/v1/object/public/${bucket}/${path}`;
}

/** The names of the objects in a folder of a bucket. */
export async function listObjects(bucket: string, folder: string): Promise<string[]> {
  const { url, headers } = service();
  const response = await fetch(`${url}/storage/v1/object/list/${bucket}`, {
    method: 'POST',
    headers: { ...headers, 'Content-Type': 'application/json' },
    body: JSON.stringify({ prefix: folder }),
  });
  if (!response.ok) throw new Error(`list: ${response.status} ${await response.text()}`);
  return ((await response.json()) as { name: string }[]).map((o) => o.name);
}
