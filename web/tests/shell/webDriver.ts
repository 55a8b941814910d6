import { spawn, type ChildProcess } from 'node:child_process';
import { createServer } from 'node:net';

/**
 * A small WebDriver client for the desktop shell's real window: WebKitWebDriver starts the shell
 * with `--automation`, and the test drives the interface inside it as a person would.
 */

const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf';

function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address() as { port: number };
      server.close(() => resolve(port));
    });
  });
}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

export class ShellSession {
  private constructor(
    private readonly driver: ChildProcess,
    private readonly base: string,
    private readonly id: string,
  ) {}

  static async start(shellBinary: string, env: NodeJS.ProcessEnv): Promise<ShellSession> {
    const port = await freePort();
    const driver = spawn('WebKitWebDriver', [`--port=${port}`], { env, detached: true, stdio: 'ignore' });
    const base = `http://127.0.0.1:${port}`;
    try {
      for (let attempt = 0; ; attempt += 1) {
        try {
          const status = await fetch(`${base}/status`).then((response) => response.json());
          if (status.value?.ready) break;
        } catch (error) {
          if (attempt > 200) throw error;
        }
        await sleep(50);
      }
      const created = await call(base, 'POST', '/session', {
        capabilities: {
          alwaysMatch: { 'webkitgtk:browserOptions': { binary: shellBinary, args: ['--automation'] } },
        },
      });
      const session = new ShellSession(driver, base, (created as { sessionId: string }).sessionId);
      await session.command('POST', '/timeouts', { script: 150_000, pageLoad: 60_000, implicit: 0 });
      return session;
    } catch (error) {
      stopProcessGroup(driver);
      throw error;
    }
  }

  private command(method: string, path: string, body?: unknown): Promise<unknown> {
    return call(this.base, method, `/session/${this.id}${path}`, body);
  }

  navigate(url: string): Promise<unknown> {
    return this.command('POST', '/url', { url });
  }

  async text(): Promise<string> {
    return (await this.command('POST', '/execute/sync', {
      script: 'return document.body.innerText;',
      args: [],
    })) as string;
  }

  /**
   * Answers the interface's cookie question as a visitor who declined, so that its banner covers
   * nothing a test clicks; the answer stays in the window's storage for the session.
   */
  async declineCookies(): Promise<void> {
    await this.command('POST', '/execute/sync', {
      script:
        "localStorage.setItem('quorvale-cookie-consent', 'declined');" +
        "window.dispatchEvent(new CustomEvent('quorvale:cookie-consent', { detail: 'declined' }));",
      args: [],
    });
  }

  /** Waits until the page shows `expected`; returns the page's text at that moment. */
  async waitForText(expected: string | RegExp, timeoutMs = 30_000): Promise<string> {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const text = await this.text();
      if (typeof expected === 'string' ? text.includes(expected) : expected.test(text)) return text;
      if (Date.now() > deadline) throw new Error(`the page never showed ${String(expected)}; it shows:\n${text}`);
      await sleep(200);
    }
  }

  private async find(xpath: string): Promise<string> {
    const found = (await this.command('POST', '/element', { using: 'xpath', value: xpath })) as Record<string, string>;
    const element = found[ELEMENT_KEY];
    if (!element) throw new Error(`no element at ${xpath}: ${JSON.stringify(found)}`);
    return element;
  }

  async count(xpath: string): Promise<number> {
    return ((await this.command('POST', '/elements', { using: 'xpath', value: xpath })) as unknown[]).length;
  }

  async click(xpath: string): Promise<void> {
    await this.command('POST', `/element/${await this.find(xpath)}/click`, {});
  }

  async type(xpath: string, text: string): Promise<void> {
    await this.command('POST', `/element/${await this.find(xpath)}/value`, { text });
  }

  async screenshot(): Promise<Buffer> {
    return Buffer.from((await this.command('GET', '/screenshot')) as string, 'base64');
  }

  async close(): Promise<void> {
    // Ending the session closes the window; a shell that already went away needs no more.
    await this.command('DELETE', '').catch(() => undefined);
    stopProcessGroup(this.driver);
  }
}

async function call(base: string, method: string, path: string, body?: unknown): Promise<unknown> {
  const response = await fetch(base + path, {
    method,
    headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const reply = (await response.json()) as { value: unknown };
  if (!response.ok) throw new Error(`${method} ${path} answered ${response.status}: ${JSON.stringify(reply.value)}`);
  return reply.value;
}

function stopProcessGroup(child: ChildProcess): void {
  if (child.pid === undefined) return;
  try {
    process.kill(-child.pid, 'SIGKILL');
  } catch {
    // Already gone.
  }
}

/** Literal text inside an XPath expression, whatever quotes it holds. */
export function xpathText(text: string): string {
  if (!text.includes("'")) return `'${text}'`;
  return `concat('${text.split("'").join(`', "'", '`)}')`;
}
