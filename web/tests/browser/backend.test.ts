import { beforeAll, describe, expect, inject, it } from 'vitest';
import {
  adoptSession,
  backendClient,
  configureBackend,
  currentSession,
  InvokeError,
  invokeServerFunction,
  setInvokeFailureReporter,
  type InvokeFailure,
} from '../../services/backend';

/** The interface's backend client in Chromium, against the real local backend. */
const failures: InvokeFailure[] = [];

beforeAll(() => {
  const backend = inject('backend');
  configureBackend({ url: backend.url, publicKey: backend.anonKey });
  setInvokeFailureReporter((failure) => failures.push(failure));
  return () => setInvokeFailureReporter(undefined);
});

describe('invokeServerFunction against the local backend', () => {
  it('calls a function with a JSON body and returns its JSON reply', async () => {
    const { data, error } = await invokeServerFunction('audio-url', {
      body: { urls: ['https://elsewhere.example/a.wav'] },
    });
    expect(error).toBeNull();
    expect(data).toEqual({ signed: {}, refused: [], expiresIn: 3600 });
  });

  it.each([
    ['audio-url', { urls: 'not a list' }, 'urls must be a list of at most 500 addresses', 400],
    ['no-such-function', {}, 'Function "no-such-function" was not found', 404],
  ])('turns a failing %s call into the reply’s own message', async (name, body, message, status) => {
    failures.length = 0;
    const { data, error } = await invokeServerFunction(name, { body });
    expect(data).toBeNull();
    expect(error).toBeInstanceOf(InvokeError);
    expect(error).toMatchObject({ message, status });
    expect(failures).toHaveLength(1);
    expect(failures[0]).toMatchObject({
      severity: 'error',
      context: { functionName: name, online: true, backgrounded: false },
    });
  });
});

describe('the session', () => {
  it('adopts tokens handed over from a sign-in and keeps them as the page’s session', async () => {
    const email = `web-${crypto.randomUUID()}@example.test`;
    const signUp = await backendClient().auth.signUp({ email, password: 'correct horse battery staple' });
    expect(signUp.error).toBeNull();
    const session = signUp.data.session;
    if (!session) throw new Error('sign-up returned no session');
    // A fresh page: nothing stored, a new client. (Signing out would end the session itself.)
    localStorage.clear();
    configureBackend({ url: inject('backend').url, publicKey: inject('backend').anonKey });
    expect(await currentSession()).toBeNull();

    const adopted = await adoptSession({ access_token: session.access_token, refresh_token: session.refresh_token });
    expect(adopted.user.email).toBe(email);
    expect((await currentSession())?.user.id).toBe(session.user.id);
  });

  it('refuses tokens that the backend did not issue', async () => {
    await expect(adoptSession({ access_token: 'not-a-token', refresh_token: 'nope' })).rejects.toThrow();
  });
});
