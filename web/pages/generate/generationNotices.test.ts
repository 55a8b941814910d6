import { describe, expect, it } from 'vitest';
import { GenerationError } from '../../services/generation/invokeGeneration';
import { failureNotice } from './generationNotices';

describe('failure notices', () => {
  it.each([
    [
      new GenerationError('Connection interrupted…', 'outcome_unknown'),
      'info',
      'Generation outcome unconfirmed',
      'Connection interrupted…',
      undefined,
    ],
    [new GenerationError('Not allowed', 'safety_rejection'), 'error', 'Prompt rejected', 'Not allowed', 'generate'],
    [
      new GenerationError('Slow down', undefined, 'r', 429),
      'error',
      'Too many requests',
      'Please wait a moment and try again.',
      'generate',
    ],
    [new Error('Rate limit reached'), 'error', 'Too many requests', 'Please wait a moment and try again.', 'generate'],
    [
      new GenerationError('Payment required', undefined, 'r', 402),
      'error',
      'Service quota exceeded',
      'AI generation temporarily unavailable.',
      'billing',
    ],
    [
      new Error('Your credits depleted'),
      'error',
      'Service quota exceeded',
      'AI generation temporarily unavailable.',
      'billing',
    ],
    [new Error('The generator crashed'), 'error', 'Generation failed', 'The generator crashed', 'generate'],
  ])('%s → %s "%s"', (error, kind, title, description, topic) => {
    expect(failureNotice(error)).toEqual({ kind, title, description, ...(topic ? { topic } : {}) });
  });

  it('a cancelled wait shows nothing', () => {
    expect(failureNotice(new DOMException('stop', 'AbortError'))).toBeNull();
  });
});
