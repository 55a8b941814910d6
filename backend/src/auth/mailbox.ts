import { randomUUID } from 'node:crypto';
import { mkdir, readdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';

export interface MailMessage {
  id: string;
  to: string;
  subject: string;
  text: string;
  /** Addresses the message asks the reader to open, in order. */
  links: string[];
  createdAt: string;
}

/**
 * The local stand-in for sending e-mail: each message is a JSON file in the data folder, read
 * by the person at this machine (or by tests through the service-key mailbox endpoint).
 */
export class Mailbox {
  constructor(readonly folder: string) {}

  async send(to: string, subject: string, text: string, links: string[] = []): Promise<MailMessage> {
    await mkdir(this.folder, { recursive: true, mode: 0o700 });
    const message: MailMessage = {
      id: randomUUID(),
      to: to.toLowerCase(),
      subject,
      text,
      links,
      createdAt: new Date().toISOString(),
    };
    const name = `${message.createdAt.replace(/[:.]/g, '-')}-${message.id}.json`;
    await writeFile(join(this.folder, name), JSON.stringify(message, null, 2) + '\n', { mode: 0o600 });
    return message;
  }

  /** Messages newest first, optionally only those to one address. */
  async list(to?: string): Promise<MailMessage[]> {
    let names: string[];
    try {
      names = (await readdir(this.folder)).filter((n) => n.endsWith('.json'));
    } catch (error) {
      if ((error as NodeJS.ErrnoException).code === 'ENOENT') return [];
      throw error;
    }
    const messages = await Promise.all(
      names.map(async (n) => JSON.parse(await readFile(join(this.folder, n), 'utf8')) as MailMessage),
    );
    return messages
      .filter((m) => to === undefined || m.to === to.toLowerCase())
      .sort((a, b) => b.createdAt.localeCompare(a.createdAt));
  }
}
