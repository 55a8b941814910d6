import { beginUndoGroup, endUndoGroup } from '../../studio/store/studioStore';

/** One gesture on a control (a knob turn, a fader drag) is one undo entry, however many values it passes. */
export function gesture(label: string) {
  return {
    onPointerDownCapture: () => beginUndoGroup(label),
    onPointerUpCapture: endUndoGroup,
    onLostPointerCapture: endUndoGroup,
  };
}
