import { create } from 'zustand';
import type { EffectInsert } from '../../../studio/model/types';

/** The insert last copied from a card, to paste into any chain; held for the session, never stored. */
export const useEffectClipboard = create<{ copied: EffectInsert | null }>(() => ({ copied: null }));

export function copyEffect(insert: EffectInsert): void {
  useEffectClipboard.setState({ copied: structuredClone(insert) });
}
