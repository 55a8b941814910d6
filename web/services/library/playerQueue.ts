/**
 * The player's queue as pure arithmetic on indexes: what removing, moving and stepping do to the
 * playlist and to which entry is current. The player applies the results.
 */

export interface Queue<T> {
  playlist: T[];
  /** −1 when nothing in the playlist is current. */
  currentIndex: number;
}

/**
 * Removing entry `index`: removing the current entry makes the entry now at its place (or the new
 * last one) current, −1 for an empty playlist; removing one before it moves the current index down.
 */
export function removeAt<T>(queue: Queue<T>, index: number): Queue<T> & { removedCurrent: boolean } {
  if (index < 0 || index >= queue.playlist.length) return { ...queue, removedCurrent: false };
  const playlist = queue.playlist.filter((_, i) => i !== index);
  if (index === queue.currentIndex) {
    const currentIndex = playlist.length === 0 ? -1 : Math.min(index, playlist.length - 1);
    return { playlist, currentIndex, removedCurrent: true };
  }
  const currentIndex = index < queue.currentIndex ? queue.currentIndex - 1 : queue.currentIndex;
  return { playlist, currentIndex, removedCurrent: false };
}

/** Moving entry `from` to position `to`; the current entry stays current wherever it ends up. */
export function moveTo<T>(queue: Queue<T>, from: number, to: number): Queue<T> {
  const { playlist, currentIndex } = queue;
  if (from < 0 || from >= playlist.length || to < 0 || to >= playlist.length || from === to) return queue;
  const next = [...playlist];
  const [moved] = next.splice(from, 1);
  next.splice(to, 0, moved as T);
  let current = currentIndex;
  if (from === currentIndex) current = to;
  else if (from < currentIndex && to >= currentIndex) current = currentIndex - 1;
  else if (from > currentIndex && to <= currentIndex) current = currentIndex + 1;
  return { playlist: next, currentIndex: current };
}

/** The index `step` entries on from `index`, wrapping round both ends; −1 for an empty playlist. */
export function stepIndex(length: number, index: number, step: number): number {
  if (length === 0) return -1;
  return (((index + step) % length) + length) % length;
}
