/** Phoenix channel messages as the realtime client sends and reads them. */
export interface Message {
  joinRef: string | null;
  ref: string | null;
  topic: string;
  event: string;
  payload: Record<string, unknown>;
}

export type Serializer = '1.0.0' | '2.0.0';

const USER_BROADCAST_PUSH = 3;
const JSON_ENCODING = 1;

function asPayload(value: unknown): Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
}

/**
 * Reads one frame: JSON text (an array in version 2, an object in version 1), or the binary
 * broadcast push of version 2. Returns undefined for anything malformed.
 */
export function decode(data: Buffer, isBinary: boolean, vsn: Serializer): Message | undefined {
  try {
    if (isBinary) return decodeBroadcastPush(data);
    const parsed = JSON.parse(data.toString('utf8')) as unknown;
    if (vsn === '2.0.0' && Array.isArray(parsed) && parsed.length === 5) {
      const [joinRef, ref, topic, event, payload] = parsed as unknown[];
      if (typeof topic !== 'string' || typeof event !== 'string') return undefined;
      return {
        joinRef: joinRef == null ? null : String(joinRef),
        ref: ref == null ? null : String(ref),
        topic,
        event,
        payload: asPayload(payload),
      };
    }
    if (vsn === '1.0.0' && typeof parsed === 'object' && parsed !== null && !Array.isArray(parsed)) {
      const m = parsed as Record<string, unknown>;
      if (typeof m.topic !== 'string' || typeof m.event !== 'string') return undefined;
      return {
        joinRef: m.join_ref == null ? null : String(m.join_ref),
        ref: m.ref == null ? null : String(m.ref),
        topic: m.topic,
        event: m.event,
        payload: asPayload(m.payload),
      };
    }
  } catch {
    return undefined;
  }
  return undefined;
}

/** kind, joinRef, ref, topic and event lengths, metadata length, encoding; then those texts and the payload. */
function decodeBroadcastPush(data: Buffer): Message | undefined {
  if (data.length < 7 || data[0] !== USER_BROADCAST_PUSH) return undefined;
  const [joinRefLength = 0, refLength = 0, topicLength = 0, eventLength = 0, metaLength = 0, encoding = 0] =
    data.subarray(1, 7);
  let offset = 7;
  const take = (length: number) => {
    const text = data.subarray(offset, offset + length).toString('utf8');
    offset += length;
    return text;
  };
  const joinRef = take(joinRefLength);
  const ref = take(refLength);
  const topic = take(topicLength);
  const event = take(eventLength);
  take(metaLength);
  if (offset > data.length) return undefined;
  const body = data.subarray(offset);
  const payload =
    encoding === JSON_ENCODING ? (JSON.parse(body.toString('utf8')) as unknown) : { binary: body.toString('base64') };
  return {
    joinRef: joinRef || null,
    ref: ref || null,
    topic,
    event: 'broadcast',
    payload: { type: 'broadcast', event, payload },
  };
}

export function encode(message: Message, vsn: Serializer): string {
  if (vsn === '2.0.0')
    return JSON.stringify([message.joinRef, message.ref, message.topic, message.event, message.payload]);
  return JSON.stringify({
    join_ref: message.joinRef,
    ref: message.ref,
    topic: message.topic,
    event: message.event,
    payload: message.payload,
  });
}
