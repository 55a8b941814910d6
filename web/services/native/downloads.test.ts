import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFeedback } from '../feedback';
import {
  cleanDownloadName,
  isMissingSaveCommand,
  OUTDATED_SHELL_TEXT,
  saveDownload,
  saveDownloadFromUrl,
} from './downloads';
import { installFakeShell } from '../../tests/support/fakeShell';

const notify = vi.fn();
installFeedback({ notify: notify });

afterEach(() => {
  delete (globalThis as { __QUORVALE_SHELL__?: unknown }).__QUORVALE_SHELL__;
  notify.mockClear();
  vi.unstubAllGlobals();
});

describe('cleanDownloadName', () => {
  it.each([
    ['a/b:c?.wav', 'a_b_c_.wav'],
    ['mix \\ "final" <v2>|*.wav', 'mix _ _final_ _v2_.wav'],
    ['tab\there\u0000\u001f.wav', 'tab_here_.wav'],
    ['//::', '_'],
    ['   ', 'download'],
    ['', 'download'],
    ['  Song – naïve.mp3  ', 'Song – naïve.mp3'],
  ])('%j becomes %j', (name, cleaned) => {
    expect(cleanDownloadName(name)).toBe(cleaned);
  });
});

describe('a rejection that means the shell lacks save_download', () => {
  it.each([
    'unknown command save_download',
    'Unknown command: save_download',
    'command save_download not found',
    'Command save_download not allowed',
    'save_download not allowed. Command not found',
    'save_download is not allowed in this window',
    'unknown variant `save_download`, expected one of `plugin_scan`',
    'command not found',
  ])('%j is one', (reason) => {
    expect(isMissingSaveCommand(reason)).toBe(true);
  });

  // Paths and the command's own failures may contain the same words; they are not a missing command.
  it.each([
    'cannot write /home/ana/command not found/mix.wav: Permission denied',
    'cannot open /home/ana/Downloads/not allowed: No such file or directory',
    'no downloads folder: Unknown variant of XDG dir',
    'save_download needs an x-filename header',
    'save_download expects raw bytes',
  ])('%j is not one', (reason) => {
    expect(isMissingSaveCommand(reason)).toBe(false);
  });
});

describe('saving in the desktop shell', () => {
  it('sends the bytes as one ArrayBuffer with the cleaned, encoded name and reports the path', async () => {
    const shell = installFakeShell({ save_download: () => '/home/ana/Downloads/a_b_c_ (1).wav' });
    const result = await saveDownload(new Blob([new Uint8Array([1, 2, 3])]), 'a/b:c?.wav');
    expect(result).toEqual({ kind: 'saved', filename: 'a_b_c_.wav', path: '/home/ana/Downloads/a_b_c_ (1).wav' });
    const [call] = shell.calls;
    expect(call?.options).toEqual({ headers: { 'x-filename': 'a_b_c_.wav' } });
    expect(call?.payload).toBeInstanceOf(ArrayBuffer);
    expect([...new Uint8Array(call?.payload as ArrayBuffer)]).toEqual([1, 2, 3]);
    expect(notify).toHaveBeenCalledWith(
      expect.objectContaining({ kind: 'success', title: 'Saved a_b_c_.wav', description: '/home/ana/Downloads' }),
    );
  });

  it('percent-encodes names that are not plain ASCII', async () => {
    const shell = installFakeShell({ save_download: () => '/d/x' });
    await saveDownload(new Blob([]), 'Ünïcode mix 100%.wav');
    expect(shell.calls[0]?.options?.headers?.['x-filename']).toBe('%C3%9Cn%C3%AFcode%20mix%20100%25.wav');
  });

  it('the reveal action calls reveal_download and swallows its failure', async () => {
    const shell = installFakeShell({
      save_download: () => '/d/song.wav',
      reveal_download: () => {
        throw new Error('cannot open the file manager: gone');
      },
    });
    await saveDownload(new Blob([]), 'song.wav');
    const action = notify.mock.calls[0]?.[0].action;
    expect(action?.label).toBe('Show in folder');
    action?.onClick();
    await vi.waitFor(() => expect(shell.calls.map((c) => c.command)).toEqual(['save_download', 'reveal_download']));
    expect(shell.calls[1]?.payload).toEqual({ path: '/d/song.wav' });
  });

  it.each([
    ['the shell lacks the command', undefined, OUTDATED_SHELL_TEXT],
    [
      'the path holds "command not found"',
      'cannot write /d/command not found/x.wav: Read-only file system',
      'cannot write /d/command not found/x.wav: Read-only file system',
    ],
  ])('a failure when %s is reported with the right text', async (_, rejection, description) => {
    installFakeShell(
      rejection === undefined
        ? {}
        : {
            save_download: () => {
              throw new Error(rejection);
            },
          },
    );
    const result = await saveDownload(new Blob([]), 'x.wav');
    expect(result.kind).toBe('failed');
    expect(notify).toHaveBeenCalledWith({ kind: 'error', title: "Couldn't save x.wav", description });
  });

  it('saving from an address fails with the HTTP status and never calls the shell', async () => {
    const shell = installFakeShell({ save_download: () => '/d/x' });
    vi.stubGlobal('fetch', async () => new Response('gone', { status: 404 }));
    const result = await saveDownloadFromUrl('http://127.0.0.1:1/x.wav', 'x.wav');
    expect(result).toEqual({ kind: 'failed', filename: 'x.wav', error: 'HTTP 404' });
    expect(shell.calls).toEqual([]);
    expect(notify).toHaveBeenCalledWith({ kind: 'error', title: "Couldn't save x.wav", description: 'HTTP 404' });
  });

  it('saving from an address sends the fetched body', async () => {
    const shell = installFakeShell({ save_download: () => '/d/x.wav' });
    vi.stubGlobal('fetch', async () => new Response(new Uint8Array([9, 8])));
    const result = await saveDownloadFromUrl('http://127.0.0.1:1/x.wav', 'x.wav');
    expect(result.kind).toBe('saved');
    expect([...new Uint8Array(shell.calls[0]?.payload as ArrayBuffer)]).toEqual([9, 8]);
  });
});
