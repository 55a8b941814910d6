/** The page's local storage when it can be used (absent in Node, and throwing when the browser blocks it). */
export type KeyValueStore = Pick<Storage, 'getItem' | 'setItem'>;

export function localStore(): KeyValueStore | undefined {
  try {
    return typeof localStorage === 'undefined' ? undefined : localStorage;
  } catch {
    return undefined;
  }
}
