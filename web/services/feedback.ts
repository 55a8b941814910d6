/**
 * What studio and service code tells the user or asks of them, as data. That code never shows a
 * notice or opens a dialog itself: it reports through `feedback`, and the application frame
 * installs the real notice area and dialog host (`installFeedback`). Until something is
 * installed, notices go to the console and prompts are answered as cancelled.
 */

export type NoticeKind = 'success' | 'info' | 'warning' | 'error';

export interface NoticeAction {
  label: string;
  onClick: () => void;
}

export interface Notice {
  kind: NoticeKind;
  title: string;
  /** The optional second line. */
  description?: string;
  action?: NoticeAction;
  /** A second choice beside `action`. */
  secondaryAction?: NoticeAction;
  durationMs?: number;
  /** A notice with the id of one still shown replaces it instead of stacking. */
  id?: string;
}

export interface PromptOptions {
  title: string;
  description?: string;
  placeholder?: string;
  defaultValue?: string;
  confirmText?: string;
  cancelText?: string;
}

export interface Feedback {
  notify(notice: Notice): void;
  /** The text the user entered, or null when they cancelled. */
  prompt(options: PromptOptions): Promise<string | null>;
}

const uninstalled: Feedback = {
  notify: (notice) => console.info(`[${notice.kind}] ${notice.title}`, notice.description ?? ''),
  prompt: async () => null,
};

/** The installed reporter; its methods are looked up at each call, so installing later still counts. */
export const feedback: Feedback = {
  notify: (notice) => installed.notify(notice),
  prompt: (options) => installed.prompt(options),
};

let installed: Feedback = uninstalled;

/** Installs the real notice and prompt functions; a part left out keeps the quiet default. */
export function installFeedback(next: Partial<Feedback>): void {
  installed = { ...uninstalled, ...next };
}
