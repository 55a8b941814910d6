import type { Context } from 'hono';
import { ApiError } from './errors.js';

/** The request body as JSON; malformed JSON is a 400, never a crash. */
export async function readJson(c: Context): Promise<unknown> {
  const text = await c.req.text();
  if (text.trim() === '') return undefined;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    throw new ApiError(400, 'PGRST102', 'Empty or invalid json');
  }
}

export async function readJsonObject(c: Context): Promise<Record<string, unknown>> {
  const value = (await readJson(c)) ?? {};
  if (typeof value !== 'object' || value === null || Array.isArray(value)) {
    throw new ApiError(400, 'PGRST102', 'Expected a JSON object');
  }
  return value as Record<string, unknown>;
}
