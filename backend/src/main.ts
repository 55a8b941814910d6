import { rm, stat } from 'node:fs/promises';
import { Tokens, loadSecret } from './auth/tokens.js';
import { DEFAULT_PORT, defaultDataDir } from './config.js';
import { startServer } from './server.js';

const USAGE = `usage: npm run -w backend start [-- options]

  --port <n>          port on 127.0.0.1 (default: $PORT or ${DEFAULT_PORT}; 0 picks a free one)
  --data-dir <path>   data folder (default: $QUORVALE_DATA_DIR or $XDG_DATA_HOME/quorvale/backend)
  --database-url <u>  keep the data on this PostgreSQL server instead of the embedded database
                      (default: $DATABASE_URL); processes sharing it share the data folder
  --confirm-emails    new accounts confirm their e-mail through the local mailbox first
  --log-requests      print each request
  --reset --yes       delete the data folder (every account, project and file) and start afresh
  --print-service-key print this installation's service key (full access; the password of the
                      recent-errors page) and exit
  --help              this text
`;

interface Arguments {
  port: number;
  dataDir: string;
  databaseUrl?: string;
  confirmEmails: boolean;
  logRequests: boolean;
  reset: boolean;
  confirmed: boolean;
  printServiceKey: boolean;
}

function parseArguments(argv: string[]): Arguments {
  const args: Arguments = {
    port: Number(process.env.PORT ?? DEFAULT_PORT),
    dataDir: defaultDataDir(),
    databaseUrl: process.env.DATABASE_URL || undefined,
    confirmEmails: process.env.QUORVALE_CONFIRM_EMAILS === '1',
    logRequests: false,
    reset: false,
    confirmed: false,
    printServiceKey: false,
  };
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    const value = () => {
      const next = argv[++i];
      if (next === undefined) throw new Error(`${arg} needs a value`);
      return next;
    };
    if (arg === '--port') args.port = Number(value());
    else if (arg === '--data-dir') args.dataDir = value();
    else if (arg === '--database-url') args.databaseUrl = value();
    else if (arg === '--confirm-emails') args.confirmEmails = true;
    else if (arg === '--log-requests') args.logRequests = true;
    else if (arg === '--reset') args.reset = true;
    else if (arg === '--yes') args.confirmed = true;
    else if (arg === '--print-service-key') args.printServiceKey = true;
    else if (arg === '--help' || arg === '-h') {
      process.stdout.write(USAGE);
      process.exit(0);
    } else throw new Error(`unknown option ${arg}`);
  }
  if (!Number.isInteger(args.port) || args.port < 0 || args.port > 65535) throw new Error(`invalid port ${args.port}`);
  return args;
}

async function main(): Promise<void> {
  let args: Arguments;
  try {
    args = parseArguments(process.argv.slice(2));
  } catch (error) {
    process.stderr.write(`${(error as Error).message}\n\n${USAGE}`);
    process.exit(2);
  }
  if (args.printServiceKey) {
    const tokens = await Tokens.create(await loadSecret(args.dataDir));
    process.stdout.write(`${tokens.serviceKey}\n`);
    return;
  }
  if (args.reset) {
    if (!args.confirmed) {
      process.stderr.write(
        `--reset deletes every account, project and file in ${args.dataDir}.\nRun again with --reset --yes to do it.\n`,
      );
      process.exit(2);
    }
    const exists = await stat(args.dataDir).then(
      () => true,
      () => false,
    );
    await rm(args.dataDir, { recursive: true, force: true });
    process.stdout.write(exists ? `Deleted ${args.dataDir}\n` : `Nothing to delete at ${args.dataDir}\n`);
  }

  const backend = await startServer({
    port: args.port,
    dataDir: args.dataDir,
    databaseUrl: args.databaseUrl,
    confirmEmails: args.confirmEmails,
    logRequests: args.logRequests,
  });
  process.stdout.write(
    `Local backend: ${backend.url}\n` +
      `Public key (anon): ${backend.anonKey}\n` +
      `Data folder: ${backend.dataDir}\n` +
      `Recent errors: ${backend.url}/diagnostics/errors (password: the service key, --print-service-key)\n` +
      (args.confirmEmails ? `Mailbox: ${backend.dataDir}/mailbox\n` : ''),
  );

  let stopping = false;
  const stop = (signal: NodeJS.Signals) => {
    if (stopping) return;
    stopping = true;
    process.stdout.write(`Stopping (${signal})…\n`);
    backend.stop().then(
      () => process.exit(0),
      (error: unknown) => {
        process.stderr.write(`could not stop cleanly: ${String(error)}\n`);
        process.exit(1);
      },
    );
  };
  process.on('SIGINT', stop);
  process.on('SIGTERM', stop);
}

main().catch((error: unknown) => {
  const text = error instanceof Error ? error.message : String(error);
  if ((error as NodeJS.ErrnoException).code === 'EADDRINUSE') {
    process.stderr.write(
      `the port is already in use: ${text}\n(another backend may be running; set PORT to use another port)\n`,
    );
  } else process.stderr.write(`the local backend could not start: ${text}\n`);
  process.exit(1);
});
