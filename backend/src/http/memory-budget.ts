import type { Context, MiddlewareHandler } from 'hono';
import { bodyLimit } from 'hono/body-limit';

/**
 * The bytes of request bodies the service may hold at once, across every request: each request
 * with a body reserves its declared length (or its route's limit when it declares none) before
 * anything is read, and gives it back when answered. A request that does not fit waits for no
 * one: it is refused with 503, so that many large bodies at once cannot exhaust the memory.
 */
export class MemoryBudget {
  private held = 0;

  constructor(private readonly capacity: number) {}

  /**
   * A middleware refusing bodies over `maxSize(c)` bytes (413) and bodies that do not fit in the
   * budget now (503).
   */
  limit(maxSize: (c: Context) => number): MiddlewareHandler {
    return async (c, next) => {
      if (!c.req.raw.body) return next();
      const most = maxSize(c);
      const declared = Number(c.req.header('content-length') ?? Number.NaN);
      const reserved = Number.isFinite(declared) && declared >= 0 ? Math.min(declared, most) : most;
      if (this.held + reserved > this.capacity) {
        return c.json(
          {
            code: 'PGRST503',
            message: 'The service is busy with other uploads; try again shortly',
            details: null,
            hint: null,
          },
          503,
          { 'Retry-After': '1', Connection: 'close' },
        );
      }
      this.held += reserved;
      try {
        return await bodyLimit({
          maxSize: most,
          // The unread rest of the body makes the connection unusable: tell the client not to reuse it.
          onError: (c) =>
            c.json(
              { code: 'PGRST413', message: `Request body is larger than ${most} bytes`, details: null, hint: null },
              413,
              { Connection: 'close' },
            ),
        })(c, next);
      } finally {
        this.held -= reserved;
      }
    };
  }
}
