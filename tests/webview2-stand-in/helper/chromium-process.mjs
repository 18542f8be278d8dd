// One Chromium process with a throw-away profile: started, reached over the DevTools pipe,
// stopped by the PID we started, profile removed.

import { spawn } from 'node:child_process';
import { createWriteStream } from 'node:fs';
import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { CdpPipe } from './cdp-pipe.mjs';

const PORT_FILE_WAIT_MS = 30_000;
const PORT_FILE_POLL_MS = 100;
const EXIT_WAIT_MS = 5_000;

function delay(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

export class ChromiumProcess {
  #child;
  #exited;
  #stopping = false;
  profileDir;
  pipe;
  devtoolsPort = 0;
  browserVersion = '';
  scale = 1;

  // options: { executable, headless, logPath (Chromium's own output, or null for stderr), scale
  // (device pixels per CSS pixel of its windows, default 1) }
  static async start(options) {
    const chromium = new ChromiumProcess();
    await chromium.#launch(options);
    return chromium;
  }

  get pid() {
    return this.#child.pid;
  }

  get stopping() {
    return this.#stopping;
  }

  // Resolves with the exit code once the process has ended (for whatever reason).
  get exited() {
    return this.#exited;
  }

  async #launch({ executable, headless, logPath, scale = 1 }) {
    this.scale = scale;
    this.profileDir = await mkdtemp(join(tmpdir(), 'kelvaro-stand-in-'));
    // No offer to translate the page's Chinese: the real runtime shows none either.
    await mkdir(join(this.profileDir, 'Default'));
    await writeFile(join(this.profileDir, 'Default', 'Preferences'), '{"translate":{"enabled":false}}');
    const args = [
      `--user-data-dir=${this.profileDir}`,
      '--no-sandbox',
      '--remote-debugging-pipe',
      '--remote-debugging-port=0',
      '--host-resolver-rules=MAP * ~NOTFOUND',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-site-isolation-trials',
      '--no-first-run',
      '--no-default-browser-check',
      // Without it, a window.open made outside a user gesture never reaches the DLL.
      '--disable-popup-blocking',
      '--test-type',
      // No back-forward cache: a step through the history then always requests its document, so
      // the DLL raises NavigationStarting for it, with its kind, as the runtime does.
      '--disable-features=Translate,MediaRouter,OptimizationHints,BackForwardCache',
      '--app=data:text/html,',
      // Its windows in device pixels at the web view's scale, as the runtime draws at the
      // controller's: without it a window of the controller's physical size shows the page in
      // only its top-left 1/scale.
      ...(scale !== 1 ? [`--force-device-scale-factor=${scale}`] : []),
      // Headless ignores --app and would open its new-tab page instead.
      ...(headless ? ['--headless=new', 'about:blank'] : []),
    ];
    this.#child = spawn(executable, args, { stdio: ['ignore', 'pipe', 'pipe', 'pipe', 'pipe'] });
    this.#exited = new Promise((resolve) => {
      this.#child.once('exit', (code, signal) => resolve(code ?? signal));
      this.#child.once('error', (error) => {
        process.stderr.write(`chromium: cannot start ${executable}: ${error.message}\n`);
        resolve(-1);
      });
    });
    const log = logPath ? createWriteStream(logPath, { flags: 'a' }) : process.stderr;
    this.#child.stdout.pipe(log, { end: false });
    this.#child.stderr.pipe(log, { end: false });
    this.pipe = new CdpPipe(this.#child.stdio[3], this.#child.stdio[4]);
    process.stderr.write(`chromium pid ${this.#child.pid ?? '-'} profile ${this.profileDir}\n`);
  }

  // Waits until Chromium answers on the pipe and has written its DevTools port.
  async waitUntilReady() {
    const deadline = Date.now() + PORT_FILE_WAIT_MS;
    const { product } = await this.pipe.send('Browser.getVersion', {}, undefined, { timeoutMs: PORT_FILE_WAIT_MS });
    this.browserVersion = product.replace(/^[^/]*\//, ''); // "Chrome/156.0.…" -> "156.0.…"
    while (Date.now() < deadline) {
      const port = await this.#readPortFile();
      if (port) {
        this.devtoolsPort = port;
        return;
      }
      if (this.pipe.closed) break;
      await delay(PORT_FILE_POLL_MS);
    }
    throw new Error('Chromium wrote no DevToolsActivePort');
  }

  async #readPortFile() {
    try {
      const text = await readFile(join(this.profileDir, 'DevToolsActivePort'), 'utf8');
      const port = Number.parseInt(text.split('\n')[0], 10);
      return port > 0 ? port : 0;
    } catch {
      return 0;
    }
  }

  // Kills the browser process at once, without stopping: its end is reported as a crash.
  crash() {
    if (this.#child.exitCode === null && this.#child.signalCode === null) this.#child.kill('SIGKILL');
  }

  // Ends the process we started (politely, then by force) and removes its profile.
  async stop() {
    this.#stopping = true;
    if (this.#child.exitCode === null && this.#child.signalCode === null && this.#child.pid) {
      this.#child.kill('SIGTERM');
      const ended = await Promise.race([this.#exited.then(() => true), delay(EXIT_WAIT_MS).then(() => false)]);
      if (!ended) {
        this.#child.kill('SIGKILL');
        await Promise.race([this.#exited, delay(EXIT_WAIT_MS)]);
      }
    }
    await this.removeProfile();
  }

  async removeProfile() {
    // Chromium's helpers may still write for a moment after the browser ended.
    await rm(this.profileDir, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 }).catch((error) =>
      process.stderr.write(`chromium: cannot remove ${this.profileDir}: ${error.message}\n`),
    );
  }
}
