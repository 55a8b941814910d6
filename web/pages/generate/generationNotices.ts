/** How a failed generation is told: the notice's title, text and help topic, from its error. */
import { isAbortError } from '../../services/backend';

export interface GenerationNotice {
  kind: 'info' | 'error';
  title: string;
  description: string;
  /** The help topic of the error notice: "generate", or "billing" for quota. */
  topic?: 'generate' | 'billing';
}

export const FAILURE_TITLES = {
  unconfirmed: 'Generation outcome unconfirmed',
  rejected: 'Prompt rejected',
  rateLimited: 'Too many requests',
  quota: 'Service quota exceeded',
  failed: 'Generation failed',
} as const;

/** The notice for a failed generation; null for a cancelled wait, which shows nothing. */
export function failureNotice(error: Error): GenerationNotice | null {
  if (isAbortError(error)) return null;
  const { code, status } = error as { code?: string; status?: number };
  const { message } = error;
  if (code === 'outcome_unknown') return { kind: 'info', title: FAILURE_TITLES.unconfirmed, description: message };
  if (code === 'safety_rejection') {
    return { kind: 'error', title: FAILURE_TITLES.rejected, description: message, topic: 'generate' };
  }
  if (status === 429 || /rate limit|429/i.test(message)) {
    return {
      kind: 'error',
      title: FAILURE_TITLES.rateLimited,
      description: 'Please wait a moment and try again.',
      topic: 'generate',
    };
  }
  if (status === 402 || /quota|402|credits depleted/i.test(message)) {
    return {
      kind: 'error',
      title: FAILURE_TITLES.quota,
      description: 'AI generation temporarily unavailable.',
      topic: 'billing',
    };
  }
  return { kind: 'error', title: FAILURE_TITLES.failed, description: message, topic: 'generate' };
}
