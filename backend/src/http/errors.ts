/** An error answered to the caller as JSON in the usual shape: code, message, details, hint. */
export class ApiError extends Error {
  constructor(
    readonly status: number,
    readonly code: string,
    message: string,
    readonly details: string | null = null,
    readonly hint: string | null = null,
  ) {
    super(message);
  }

  body(): Record<string, unknown> {
    return { code: this.code, message: this.message, details: this.details, hint: this.hint };
  }
}

interface PgError {
  code?: string;
  message: string;
  detail?: string;
  hint?: string;
}

function isPgError(error: unknown): error is PgError {
  return (
    typeof error === 'object' &&
    error !== null &&
    typeof (error as PgError).code === 'string' &&
    /^[0-9A-Z]{5}$/.test((error as PgError).code ?? '') &&
    typeof (error as PgError).message === 'string'
  );
}

/** Maps a database error onto an HTTP status the way clients of this protocol expect. */
export function fromDatabaseError(error: unknown, signedIn: boolean): ApiError {
  if (error instanceof ApiError) return error;
  if (!isPgError(error)) {
    return new ApiError(500, 'XX000', error instanceof Error ? error.message : 'Internal error');
  }
  const code = error.code ?? 'XX000';
  const status = (() => {
    if (code === '42501') return signedIn ? 403 : 401;
    if (code === '23505' || code === '23503') return 409;
    if (code === '40001') return 409;
    if (code.startsWith('08') || code.startsWith('53') || code.startsWith('57')) return 503;
    if (code.startsWith('XX')) return 500;
    if (code.startsWith('42')) return 400;
    if (code.startsWith('22') || code.startsWith('23') || code === 'P0001') return 400;
    return 400;
  })();
  return new ApiError(status, code, error.message, error.detail ?? null, error.hint ?? null);
}
