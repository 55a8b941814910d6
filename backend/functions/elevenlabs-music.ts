import { json, jsonError, type FunctionEnv } from '../src/functions-host/contract.js';
import { generateAudio, LOCAL_PROVIDER, type GeneratedAudio } from '../src/generator/index.js';
import { readGenerationRequest, type GenerationRequest } from '../src/generator/request.js';
import type { GenerationScript } from '../src/testing/generationScripts.js';

/** The generator's name in every generation row this function writes. */
const MODEL = 'elevenlabs-music';
const ROW_COLUMNS = 'id,status,result_url,error_message,metadata';

interface GenerationRow {
  id: string;
  status: string;
  result_url: string | null;
  error_message: string | null;
  metadata: Record<string, unknown>;
}

/** Table and storage calls made as the caller, so the caller's row-level rules apply. */
class CallerBackend {
  constructor(
    private readonly env: FunctionEnv,
    private readonly headers: Record<string, string>,
  ) {}

  static of(request: Request, env: FunctionEnv): CallerBackend {
    return new CallerBackend(env, {
      apikey: request.headers.get('apikey') ?? env.anonKey,
      Authorization: request.headers.get('authorization') ?? '',
    });
  }

  /** The signed-in caller's id, or undefined for a key without a session. */
  async userId(): Promise<string | undefined> {
    const response = await fetch(`${this.env.url}/auth/v1/user`, { headers: this.headers });
    if (!response.ok) return undefined;
    return ((await response.json()) as { id?: string }).id;
  }

  async rowFor(requestId: string): Promise<GenerationRow | undefined> {
    const query = new URLSearchParams({ select: ROW_COLUMNS, request_id: `eq.${requestId}` });
    const rows = await this.rest<GenerationRow[]>('GET', `ai_generations?${query}`);
    return rows[0];
  }

  async insertRow(fields: Record<string, unknown>): Promise<GenerationRow> {
    const rows = await this.rest<GenerationRow[]>('POST', `ai_generations?select=${ROW_COLUMNS}`, fields);
    return rows[0] as GenerationRow;
  }

  async updateRow(id: string, fields: Record<string, unknown>): Promise<void> {
    await this.rest('PATCH', `ai_generations?id=eq.${encodeURIComponent(id)}`, fields);
  }

  /** Stores the file in the "audio" bucket and returns its stored (unsigned) address. */
  async store(name: string, bytes: Uint8Array, contentType: string): Promise<string> {
    const path = `audio/${name.split('/').map(encodeURIComponent).join('/')}`;
    const response = await fetch(`${this.env.url}/storage/v1/object/${path}`, {
      method: 'POST',
      headers: { ...this.headers, 'Content-Type': contentType },
      body: bytes as Uint8Array<ArrayBuffer>,
    });
    if (!response.ok) throw new Error(`storage answered ${response.status}: ${await response.text()}`);
    return `${this.env.url}/storage/v1/object/public/${path}`;
  }

  private async rest<T>(method: string, path: string, body?: unknown): Promise<T> {
    const response = await fetch(`${this.env.url}/rest/v1/${path}`, {
      method,
      headers: { ...this.headers, 'Content-Type': 'application/json', Prefer: 'return=representation' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    if (!response.ok) throw new RowError(response.status, await response.text());
    return (await response.json()) as T;
  }
}

class RowError extends Error {
  constructor(
    readonly status: number,
    body: string,
  ) {
    super(`the generations table answered ${status}: ${body}`);
  }
}

function wait(ms: number, signal?: AbortSignal): Promise<void> {
  return new Promise((resolve) => {
    if (ms <= 0 || signal?.aborted) return resolve();
    const timer = setTimeout(resolve, ms);
    signal?.addEventListener('abort', () => {
      clearTimeout(timer);
      resolve();
    });
  });
}

/** The row's metadata: what the caller asked for, what was made, and that it was made locally. */
function rowMetadata(request: GenerationRequest, made?: GeneratedAudio): Record<string, unknown> {
  return {
    title: request.title,
    duration: made?.duration ?? request.duration,
    ...(made ? { bpm: made.bpm, key: made.key, genre: made.genre, mood: made.mood } : {}),
    kind: request.kind,
    source: request.metadata.source,
    variation: request.metadata.variation,
    hasLyrics: Boolean(request.lyrics),
    instrumental: request.instrumental,
    requestedProvider: request.provider,
    provider: LOCAL_PROVIDER,
    seed: request.seed,
    isDemo: true,
  };
}

/** The reply for a finished row (a repeated request id gets the outcome of the first). */
function replyForRow(row: GenerationRow): Response {
  if (row.status === 'completed' && row.result_url) {
    return json({
      audioUrl: row.result_url,
      generationId: row.id,
      duration: row.metadata.duration,
      isDemo: true,
      provider: LOCAL_PROVIDER,
    });
  }
  if (row.status === 'failed') return jsonError(500, row.error_message ?? 'Generation failed');
  return jsonError(409, 'This generation is still running; check your generated songs before retrying');
}

/**
 * Generates, stores and completes the row; a generator failure marks the row "failed" with its
 * message. Audio that cannot be stored is sent inline instead (`notStored`).
 */
async function produce(
  backend: CallerBackend,
  asked: GenerationRequest,
  row: GenerationRow,
  userId: string,
  script: GenerationScript,
  arrived: number,
): Promise<Response> {
  let made: GeneratedAudio;
  try {
    if (script.generatorError) throw new Error(script.generatorError);
    made = await generateAudio(asked);
  } catch (error) {
    const message = `Generation failed: ${(error as Error).message}`;
    await backend.updateRow(row.id, { status: 'failed', error_message: message });
    return jsonError(500, message);
  }
  await wait(arrived + (script.completeAfterMs ?? 0) - Date.now());
  const metadata = rowMetadata(asked, made);
  const common = {
    generationId: row.id,
    duration: made.duration,
    mimeType: 'audio/wav',
    isDemo: true,
    provider: LOCAL_PROVIDER,
  };
  let audioUrl: string;
  try {
    audioUrl = await backend.store(`generated/${userId}/${row.id}.wav`, made.wav, 'audio/wav');
  } catch (error) {
    await backend.updateRow(row.id, {
      status: 'failed',
      error_message: `The audio could not be stored: ${(error as Error).message}`,
      metadata,
    });
    return json({
      ...common,
      audioContent: Buffer.from(made.wav).toString('base64'),
      notStored: true,
      userMessage: 'Storage is unavailable, so this take is only in this tab. Download it now to keep it.',
    });
  }
  await backend.updateRow(row.id, { status: 'completed', result_url: audioUrl, metadata });
  return json({
    ...common,
    audioUrl,
    title: asked.title,
    bpm: made.bpm,
    key: made.key,
    genre: made.genre,
    mood: made.mood,
    requestId: asked.requestId,
  });
}

/**
 * The local stand-in for the hosted music service: checks the request, composes the audio
 * offline with the backend's own generator, stores it in the "audio" bucket as the caller and
 * keeps the `ai_generations` row (found again by `request_id`) up to date. Replies carry
 * `isDemo: true` and the local generator's `provider`.
 */
export default async function elevenlabsMusic(request: Request, env: FunctionEnv): Promise<Response> {
  const arrived = Date.now();
  if (request.method !== 'POST') return jsonError(405, 'Use POST');
  const backend = CallerBackend.of(request, env);
  const userId = await backend.userId();
  if (!userId) return jsonError(401, 'Please sign in to generate audio');

  let body: unknown;
  try {
    body = await request.json();
  } catch {
    return jsonError(400, 'The request body must be JSON');
  }
  const checked = readGenerationRequest(body);
  if (!checked.ok) return jsonError(400, checked.error, checked.code);
  const asked = checked.request;
  const script: GenerationScript = env.generationScripts?.take(asked.requestId, userId) ?? {};

  const earlier = await backend.rowFor(asked.requestId);
  if (earlier) return replyForRow(earlier);

  const rowFields = {
    request_id: asked.requestId,
    type: asked.kind,
    model: MODEL,
    prompt: asked.prompt,
    metadata: rowMetadata(asked),
  };
  if (script.failStatus) {
    const message = script.failMessage ?? `Scripted failure ${script.failStatus}`;
    if (script.writeRow) await backend.insertRow({ ...rowFields, status: 'failed', error_message: message });
    return jsonError(script.failStatus, message, script.failCode);
  }

  let row: GenerationRow;
  try {
    row = await backend.insertRow({ ...rowFields, status: 'generating' });
  } catch (error) {
    if (error instanceof RowError && error.status === 409)
      return jsonError(409, 'This request id belongs to another generation');
    throw error;
  }

  const outcome = await produce(backend, asked, row, userId, script, arrived);
  if (script.reply === 'never') {
    // Held until the caller gives up; what is returned then reaches nobody.
    if (!request.signal.aborted)
      await new Promise((resolve) => request.signal.addEventListener('abort', resolve, { once: true }));
  } else {
    await wait(arrived + (script.replyAfterMs ?? 0) - Date.now(), request.signal);
  }
  return outcome;
}
