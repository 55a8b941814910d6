import { toast } from 'sonner';
import type { Notice } from '../services/feedback';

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
