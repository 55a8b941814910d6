import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import WebSocket from 'ws';
import { configureBackend } from './client';
import { InvokeError, InvokeTimeoutError, isNetworkFailureMessage, NetworkUnavailableError } from './errors';
import { invokeServerFunction, setInvokeFailureReporter, type InvokeFailure } from './invoke';

/**
 * A function host that answers each function name with one kind of reply, so that every branch
 * of the error conversion meets a real HTTP exchange.
 */
const routes: Record<string, (request: IncomingMessage, response: ServerResponse, body: string) => void> = {
  echo: (_, response, body) => json(response, 200, { received: JSON.parse(body) }),
  'user-message': (_, response) =>
    json(response, 400, { userMessage: 'Prompt too long', error: 'bad_request', message: 'm', code: 'too_long' }),
  'plain-error': (_, response) => json(response, 500, { error: 'model offline', message: 'm' }),
  'details-message': (_, response) => json(response, 422, { details: { message: 'field x' }, message: 'm' }),
  detail: (_, response) => json(response, 422, { detail: 'field y', message: 'm' }),
  message: (_, response) => json(response, 403, { message: 'not yours', code: 'forbidden' }),
  empty: (_, response) => json(response, 502, {}),
  'html-error': (_, response) => {
    response.writeHead(503, { 'Content-Type': 'text/html' });
    response.end(`<html>${'x'.repeat(900)}</html>`);
  },
  slow: (_, response) => void setTimeout(() => json(response, 200, { late: true }), 2_000),
  'drop-connection': (request) => request.socket.destroy(),
};

function json(response: ServerResponse, status: number, value: unknown) {
  if (response.destroyed) return;
  response.writeHead(status, {
    'Content-Type': 'application/json',
    'Access-Control-Allow-Origin': '*',
  });
  response.end(JSON.stringify(value));
}

const nodeOptions = { realtime: { transport: WebSocket as never } };
let server: Server;
let url: string;
const failures: InvokeFailure[] = [];

beforeAll(async () => {
  server = createServer((request, response) => {
    let body = '';
    request.on('data', (chunk) => (body += chunk));
    request.on('end', () => {
      const name = request.url?.replace(/^\/functions\/v1\//, '').split('?')[0] ?? '';
      const route = routes[name];
      if (route) route(request, response, body);
      else json(response, 404, { error: `no function ${name}` });
    });
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  url = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  configureBackend({ url, publicKey: 'test-public-key' }, nodeOptions);
  setInvokeFailureReporter((failure) => failures.push(failure));
});

afterAll(async () => {
  setInvokeFailureReporter(undefined);
  server.closeAllConnections();
  await new Promise((resolve) => server.close(resolve));
});

afterEach(() => {
  failures.length = 0;
  configureBackend({ url, publicKey: 'test-public-key' }, nodeOptions);
});

describe('invokeServerFunction', () => {
  it('sends the JSON body and returns the JSON reply', async () => {
    expect(await invokeServerFunction('echo', { body: { a: [1, 'b'] } })).toEqual({
      data: { received: { a: [1, 'b'] } },
      error: null,
    });
    expect(failures).toEqual([]);
  });

  it.each([
    ['user-message', 'Prompt too long', 'too_long', 400],
    ['plain-error', 'model offline', undefined, 500],
    ['details-message', 'field x', undefined, 422],
    ['detail', 'field y', undefined, 422],
    ['message', 'not yours', 'forbidden', 403],
    ['empty', 'empty failed with HTTP 502', undefined, 502],
  ])('%s: takes the message %j from the reply body', async (name, message, code, status) => {
    const { data, error } = await invokeServerFunction(name);
    expect(data).toBeNull();
    expect(error).toBeInstanceOf(InvokeError);
    expect(error).toMatchObject({ message, code, status });
    expect(failures[0]).toMatchObject({ functionName: name, severity: 'error', context: { timedOut: false, code } });
  });

  it('keeps the first 500 characters of a body that is not JSON', async () => {
    const { error } = await invokeServerFunction('html-error');
    expect(error?.message).toHaveLength(500);
    expect(error?.message.startsWith('<html>xxx')).toBe(true);
  });

  it('turns a time-out into InvokeTimeoutError naming the function and the limit', async () => {
    const { error } = await invokeServerFunction('slow', { timeoutMs: 300 });
    expect(error).toBeInstanceOf(InvokeTimeoutError);
    expect(error?.message).toMatch(/^slow did not answer within 0 seconds\. It may still be running/);
    expect(failures[0]?.context).toMatchObject({ timedOut: true, timeoutMs: 300 });
    expect(new InvokeTimeoutError('elevenlabs-music', 300_000).message).toContain('within 300 seconds');
  });

  it('returns an abort error, unreported, when the caller cancels', async () => {
    const controller = new AbortController();
    const pending = invokeServerFunction('slow', { signal: controller.signal });
    setTimeout(() => controller.abort(), 50);
    const { error } = await pending;
    expect(error?.name).toBe('AbortError');
    expect(failures).toEqual([]);
  });

  it('returns at once when the signal is already aborted', async () => {
    const fetchSpy = vi.spyOn(globalThis, 'fetch');
    const { error } = await invokeServerFunction('echo', { signal: AbortSignal.abort() });
    expect(error?.name).toBe('AbortError');
    expect(fetchSpy).not.toHaveBeenCalled();
    fetchSpy.mockRestore();
  });

  it.each([
    ['a service that is down', 'http://127.0.0.1:9'],
    ['a dropped connection', undefined],
  ])('turns %s into NetworkUnavailableError, reported as a warning', async (_, downUrl) => {
    if (downUrl) configureBackend({ url: downUrl, publicKey: 'k' }, nodeOptions);
    const { error } = await invokeServerFunction(downUrl ? 'echo' : 'drop-connection', { toast: 'Generation failed' });
    expect(error).toBeInstanceOf(NetworkUnavailableError);
    expect(error?.message).toBe("Couldn't reach the Quorvale service. Check your connection and try again.");
    expect(failures[0]).toMatchObject({
      severity: 'warning',
      toast: { title: 'Generation failed', topic: 'network' },
      context: { online: true, underlying: expect.stringMatching(/failed to send a request/i) },
    });
  });

  it('keeps the caller’s help topic for other failures', async () => {
    await invokeServerFunction('message', { toast: { title: 'Could not save', topic: 'generic' } });
    expect(failures[0]?.toast).toEqual({ title: 'Could not save', topic: 'generic' });
  });

  it('fails cleanly, never throwing, when the build has no backend key', async () => {
    configureBackend({ url, publicKey: '' }, nodeOptions);
    const { error } = await invokeServerFunction('echo');
    expect(error?.message).toBe('The backend address or public key is not configured for this build.');
  });
});

describe('isNetworkFailureMessage', () => {
  it.each([
    ['TypeError: Failed to fetch', true],
    ['Load failed', true],
    ['NetworkError when attempting to fetch resource.', true],
    ['The Internet connection appears to be offline.', true],
    ['net::ERR_INTERNET_DISCONNECTED', true],
    ['net::ERR_NETWORK_CHANGED', true],
    ['net::ERR_CONNECTION_RESET', true],
    ['net::ERR_TIMED_OUT', true],
    ['Prompt rejected', false],
    ['error loading model', false],
  ])('%j → %s', (message, expected) => {
    expect(isNetworkFailureMessage(message)).toBe(expected);
  });
});
