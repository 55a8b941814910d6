import type { Feedback } from '../services/feedback';
import { showPrompt } from './dialogs/dialogQueue';
import { showNotice } from './notices';

/** The notice area and the dialog host, as the feedback that studio and service code reports through. */
export const uiFeedback: Feedback = {
  notify: (notice) => void showNotice(notice),
  prompt: showPrompt,
};
