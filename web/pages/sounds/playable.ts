/**
 * Stored addresses turned into playable ones for the library pages and the player: lists are
 * signed in one batch, and the player re-signs a stored address once when it fails to load.
 */
import { player } from '../../services/library/player';
import { mediaUrlSigner } from '../../studio/media/mediaUrls';

/** The rows with their `file_url` signed (as stored where signing fails). */
export async function playable<T extends { file_url: string }>(rows: T[]): Promise<T[]> {
  const signed = await mediaUrlSigner.sign(rows.map((row) => row.file_url));
  return rows.map((row) => ({ ...row, file_url: signed.get(row.file_url) ?? row.file_url }));
}

player.configure({ resign: (url) => mediaUrlSigner.resign(url) });
