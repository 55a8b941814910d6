import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import WebSocket from 'ws';
import { adoptLocalBackendKey, backendClient, BackendNotConfiguredError, configureBackend } from './client';

const nodeOptions = { realtime: { transport: WebSocket as never } };

describe('a build without a backend key', () => {
  let server: Server;
  let url: string;
  const seenKeys: (string | undefined)[] = [];
  let healthAnswers = true;

  beforeAll(async () => {
    server = createServer((request, response) => {
      if (request.url === '/health') {
        if (!healthAnswers) return void response.writeHead(503).end('{}');
        response.writeHead(200, { 'Content-Type': 'application/json' });
        return void response.end(JSON.stringify({ status: 'ok', publicKey: 'local-installation-key' }));
      }
      seenKeys.push(request.headers.apikey as string | undefined);
      response.writeHead(200, { 'Content-Type': 'application/json' });
      response.end('[]');
    });
    await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
    url = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  });
  afterAll(() => new Promise<void>((resolve) => server.close(() => resolve())));

  it('takes the key the local backend announces and sends it', async () => {
    configureBackend({ url, publicKey: '' }, nodeOptions);
    expect(() => backendClient()).toThrow(BackendNotConfiguredError);
    await adoptLocalBackendKey();
    await backendClient().from('projects').select('id');
    expect(seenKeys).toEqual(['local-installation-key']);
  });

  it('stays unconfigured when the local backend does not answer, and keeps a built-in key', async () => {
    healthAnswers = false;
    configureBackend({ url, publicKey: '' }, nodeOptions);
    await adoptLocalBackendKey();
    expect(() => backendClient()).toThrow(BackendNotConfiguredError);

    healthAnswers = true;
    configureBackend({ url, publicKey: 'built-in-key' }, nodeOptions);
    await adoptLocalBackendKey();
    seenKeys.length = 0;
    await backendClient().from('projects').select('id');
    expect(seenKeys).toEqual(['built-in-key']);
  });
});
