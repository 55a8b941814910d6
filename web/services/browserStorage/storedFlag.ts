import { useCallback, useSyncExternalStore } from 'react';

/**
 * A "1"/"0" setting in local storage, announced in this tab with a window event and followed by
 * other tabs through the storage event.
 */
export interface StoredFlag {
  key: string;
  event: string;
  /** The stored text meaning "on" ("1" unless a key was defined with another). */
  on?: string;
}

export const SIDEBAR_COLLAPSED: StoredFlag = { key: 'sidebar-collapsed', event: 'quorvale:sidebar-collapsed' };
export const FOCUS_MODE: StoredFlag = { key: 'studio-focus-mode', event: 'quorvale:focus-mode' };

export function readFlag(flag: StoredFlag): boolean {
  try {
    return localStorage.getItem(flag.key) === (flag.on ?? '1');
  } catch {
    return false;
  }
}

export function writeFlag(flag: StoredFlag, on: boolean): void {
  try {
    localStorage.setItem(flag.key, on ? (flag.on ?? '1') : '0');
  } catch (error) {
    console.warn(`Could not store ${flag.key}:`, error);
  }
  window.dispatchEvent(new CustomEvent(flag.event, { detail: on }));
}

export function useStoredFlag(flag: StoredFlag): [boolean, (on: boolean) => void] {
  const subscribe = useCallback(
    (listener: () => void) => {
      const onStorage = (event: StorageEvent) => {
        if (event.key === flag.key || event.key === null) listener();
      };
      window.addEventListener(flag.event, listener);
      window.addEventListener('storage', onStorage);
      return () => {
        window.removeEventListener(flag.event, listener);
        window.removeEventListener('storage', onStorage);
      };
    },
    [flag],
  );
  const value = useSyncExternalStore(
    subscribe,
    () => readFlag(flag),
    () => false,
  );
  return [value, useCallback((on: boolean) => writeFlag(flag, on), [flag])];
}
