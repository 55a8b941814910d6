import { toast } from 'sonner';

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

/** Every user-visible outcome goes through here, so texts and kinds stay uniform. */
export function showNotice(notice: Notice): string | number {
  const options = {
    description: notice.description,
    action: notice.action,
    cancel: notice.secondaryAction,
    duration: notice.durationMs,
    id: notice.id,
  };
  return toast[notice.kind](notice.title, options);
}
