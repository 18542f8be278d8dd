// Drives the real Kelvaro window: a WebDriver session on the application, page scripts, the X
// window around it (size, screenshots). The harness (tests/e2e/run) provides the environment:
// VEXO_E2E_DRIVER (WebKitWebDriver address), VEXO_E2E_APP (the executable), VEXO_E2E_ARTIFACTS
// (screenshot folder) and DISPLAY.
import { execFile, spawn } from 'node:child_process';
import { mkdir, readdir, readFile, readlink, realpath, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

import { onWindows } from './backend.mjs';
import { WebDriver } from './webdriver.mjs';

const run = promisify(execFile);
const COMMAND_TIMEOUT_MS = 15_000;
const ACCESSIBLE_TREE = fileURLToPath(new URL('./accessible_tree.py', import.meta.url));

function required(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run the tests through tests/e2e/run`);
  return value;
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls `probe` until it returns a truthy value or `timeoutMs` passes; returns the last value.
export async function waitFor(probe, { timeoutMs = 10_000, intervalMs = 100 } = {}) {
  const deadline = Date.now() + timeoutMs;
  let value;
  while (Date.now() < deadline) {
    value = await probe();
    if (value) return value;
    await sleep(intervalMs);
  }
  return value;
}

async function x11(command, args) {
  const { stdout } = await run(command, args, { timeout: COMMAND_TIMEOUT_MS });
  return stdout.trim();
}

export class AppSession {
  // Starts the application; `env` adds variables to its environment for this session only
  // (the driver starts it with the driver's own environment, so /usr/bin/env sets them).
  // `exitStatusFile`, when given, receives the application's exit status once it has ended.
  static async start({ env = {}, exitStatusFile } = {}) {
    if (onWindows) return AppSession.startOnWindows({ env, exitStatusFile });
    const driver = new WebDriver(required('VEXO_E2E_DRIVER'));
    const assignments = Object.entries(env).map(([name, value]) => `${name}=${value}`);
    let binaryOptions = assignments.length
      ? { binary: '/usr/bin/env', args: [...assignments, required('VEXO_E2E_APP')] }
      : { binary: required('VEXO_E2E_APP'), args: [] };
    if (exitStatusFile) {
      // A shell waits for the application and writes down how it ended; the driver's own
      // arguments pass through to the application.
      binaryOptions = {
        binary: '/bin/sh',
        args: ['-c', 'out=$1; shift; "$@"; echo $? > "$out"', 'sh', exitStatusFile,
               binaryOptions.binary, ...binaryOptions.args],
      };
    }
    const session = await driver.newSession({ 'webkitgtk:browserOptions': binaryOptions });
    await session.setTimeouts({ script: 30_000 });
    const app = new AppSession(session);
    // The page has loaded once its document is complete.
    await waitFor(async () => (await app.execute('return document.readyState')) === 'complete');
    return app;
  }

  // The Windows program under wine, through tests/windows/run-with-stand-in, with chromedriver
  // attached to the stand-in's Chromium once the page has loaded.
  static async startOnWindows({ env, exitStatusFile }) {
    const runner = spawn(required('VEXO_E2E_RUN_WITH_STAND_IN'), [required('VEXO_E2E_APP')], {
      env: { ...process.env, ...env },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    // The program's standard error stays visible, and is kept for the message should it not start.
    let errors = '';
    runner.stderr.on('data', (chunk) => {
      errors += chunk;
      process.stderr.write(chunk);
    });
    const exited = new Promise((resolve) => runner.on('exit', (code, signal) => resolve(code ?? signal)));
    if (exitStatusFile) {
      exited.then((status) => writeFile(exitStatusFile, `${status}\n`));
    }
    let output = '';
    runner.stdout.on('data', (chunk) => { output += chunk; });
    const address = await waitFor(() => /^DevTools (\S+)$/m.exec(output)?.[1] ?? runner.exitCode !== null,
                                  { timeoutMs: 120_000 });
    if (typeof address !== 'string') {
      runner.kill('SIGTERM');
      throw new Error(`the Windows program did not show its page: ${output}${errors}`);
    }
    const driver = new WebDriver(required('VEXO_E2E_DRIVER'));
    const session = await driver.newSession({ 'goog:chromeOptions': { debuggerAddress: address } });
    await session.setTimeouts({ script: 30_000 });
    // Every line the runner printed so far (its browsers' PIDs, their DevTools addresses).
    const app = new AppSession(session, { runner, exited, address, output: () => output });
    await waitFor(async () => (await app.execute('return document.readyState')) === 'complete');
    return app;
  }

  constructor(session, program) {
    this.session = session;
    this.program = program;
  }

  execute(body, ...args) {
    return this.session.execute(body, ...args);
  }

  executeAsync(body, ...args) {
    return this.session.executeAsync(body, ...args);
  }

  // Calls window.__VEXO__.invoke in the page: {ok: value} or {err: value}.
  invoke(command, args) {
    return this.executeAsync(
      `const done = arguments[arguments.length - 1];
       const call = arguments.length > 2 ? window.__VEXO__.invoke(arguments[0], arguments[1])
                                         : window.__VEXO__.invoke(arguments[0]);
       call.then((ok) => done({ ok }), (err) => done({ err }));`,
      ...(args === undefined ? [command] : [command, args]),
    );
  }

  // Types into the control matching the selector, key by key, as a person would; `replace`
  // empties it first.
  async type(selector, text, { replace = false } = {}) {
    const element = await this.session.findElement(selector);
    if (replace) await this.session.clear(element);
    await this.session.sendKeys(element, text);
  }

  // Presses keys on the real keyboard of the X display (XTEST), as a person at the window
  // would: names as xdotool spells them ("Tab", "shift+Tab", "Return", "space").
  async keys(...names) {
    await x11('xdotool', ['key', '--delay', '120', ...names]);
  }

  // Types text on the real keyboard of the X display.
  async typeText(text) {
    await x11('xdotool', ['type', '--delay', '60', text]);
  }

  // Gives the window the keyboard focus, as a click on its title bar would; a minimised window
  // (not visible, so give its `id`) comes back.
  async activate(id) {
    await x11('xdotool', ['windowactivate', '--sync', id ?? await this.windowId()]);
  }

  // The focused element of the page: its id, or else its visible text.
  focused() {
    return this.execute(`const el = document.activeElement;
      return el === document.body || !el ? 'body' : el.id || el.textContent.trim();`);
  }

  async click(selector) {
    await this.session.click(await this.session.findElement(selector));
  }

  // The visible text of the page's body.
  bodyText() {
    return this.execute('return document.body.innerText');
  }

  // Waits until the body's text contains `needle`; returns whether it did.
  async waitForText(needle, timeoutMs = 15_000) {
    return Boolean(await waitFor(async () => (await this.bodyText()).includes(needle), { timeoutMs }));
  }

  // The X window of the application (the visible top-level titled "Kelvaro").
  async windowId() {
    // Under wine the stand-in's Chromium window carries the page's title too; the program's own
    // window is known by its class.
    const search = onWindows ? ['--class', 'vexo-client.exe'] : ['--name', '^Kelvaro$'];
    const ids = await x11('xdotool', ['search', '--onlyvisible', ...search]);
    const id = ids.split('\n').filter(Boolean).pop();
    if (!id) throw new Error('no visible Kelvaro window');
    return id;
  }

  // Minimises the window, as its title bar's button would.
  async minimize() {
    await x11('xdotool', ['windowminimize', '--sync', await this.windowId()]);
  }

  async windowName() {
    return x11('xdotool', ['getwindowname', await this.windowId()]);
  }

  // Asks the window manager for a new size, as a user dragging the border would.
  async resizeWindow(width, height) {
    await x11('xdotool', ['windowsize', await this.windowId(), String(width), String(height)]);
  }

  innerSize() {
    return this.execute('return [window.innerWidth, window.innerHeight]');
  }

  // Waits until the page has painted its current layout.
  async settle() {
    await this.executeAsync(`const done = arguments[arguments.length - 1];
      requestAnimationFrame(() => requestAnimationFrame(() => done(null)));`);
    await sleep(500);
  }

  // Saves the whole screen as PNG under the artifacts folder once the page has painted;
  // returns the file's path.
  async screenshot(name) {
    if (this.sessionLost) await sleep(1_000);
    else await this.settle();
    const folder = required('VEXO_E2E_ARTIFACTS');
    await mkdir(folder, { recursive: true });
    const file = path.join(folder, `${name}.png`);
    await x11('import', ['-window', 'root', file]);
    return file;
  }

  // Ends the page's web process the way a crash would (no clean-up, no goodbye): WebKitGTK's web
  // process of this window with SIGKILL; on Windows the stand-in's helper, told by SIGUSR1,
  // crashes the page's render process in Chromium and reports it as WebView2 does. Both
  // WebDriver servers delete a session whose page crashed ("session deleted because of page
  // crash"): on Windows a new one attaches to the same browser, while on Linux the window is
  // driven from here on through the X display and read through its accessible tree.
  async crashWebProcess() {
    if (this.program) {
      const helper = await x11('pgrep', ['-P', String(this.program.runner.pid), '-f', 'stand-in-helper']);
      process.kill(Number(helper.split('\n')[0]), 'SIGUSR1');
      return;
    }
    const app = await applicationPid(required('VEXO_E2E_APP'));
    const pids = app ? await webProcessesOf(app) : [];
    if (pids.length === 0) throw new Error('no web process of the Kelvaro window');
    this.pid = app;
    for (const pid of pids) process.kill(pid, 'SIGKILL');
    this.sessionLost = true;
  }

  // On Windows: the PID of the stand-in's current Chromium browser process, as it reported it.
  browserPid() {
    const pids = [...this.program.output().matchAll(/^Browser (\d+)$/gm)].map((match) => Number(match[1]));
    if (pids.length === 0) throw new Error('the stand-in reported no browser process');
    return pids[pids.length - 1];
  }

  // On Windows: ends the stand-in's browser process as a crash would (SIGKILL, by the PID it
  // reported); WebView2 then closes the web view, and the program must make a new environment.
  killBrowser() {
    process.kill(this.browserPid(), 'SIGKILL');
  }

  // On Windows, after the browser process ended: waits until the page has loaded in a new
  // browser (a DevTools address other than the last one); returns whether it did.
  async waitForNewBrowser(timeoutMs = 60_000) {
    const last = this.program.address;
    const address = await waitFor(() => {
      const addresses = [...this.program.output().matchAll(/^DevTools (\S+)$/gm)].map((match) => match[1]);
      const newest = addresses[addresses.length - 1];
      return newest !== last ? newest : null;
    }, { timeoutMs, intervalMs: 100 });
    if (!address) return false;
    this.program.address = address;
    return true;
  }

  // After a crash on Windows: a new WebDriver session on the browser, once the page is back.
  async reattach() {
    if (!this.program) return;
    const driver = new WebDriver(required('VEXO_E2E_DRIVER'));
    this.session = await driver.newSession({ 'goog:chromeOptions': { debuggerAddress: this.program.address } });
    await this.session.setTimeouts({ script: 30_000 });
  }

  // The page's visible text: through WebDriver, or, once the session is lost, what the
  // accessible tree holds (names and texts, one per line).
  async pageText() {
    if (!this.sessionLost) return this.bodyText();
    const { stdout } = await run('/usr/bin/python3', [ACCESSIBLE_TREE, String(this.pid), '--text'],
                                 { timeout: 20_000, maxBuffer: 16 * 1024 * 1024 });
    const lines = [];
    const walk = (node) => {
      lines.push(node.name);
      if (node.text) lines.push(node.text);
      node.children.forEach(walk);
    };
    const tree = JSON.parse(stdout).application;
    if (tree) walk(tree);
    return lines.join('\n');
  }

  // Where an element lies in the window, in the window's own pixels (the page is not zoomed).
  rectOf(selector) {
    return this.session.findElement(selector).then((element) => this.session.rectOf(element));
  }

  // Clicks the middle of `rect` (from rectOf) with the X pointer, as a person would; `button` is
  // the X button's number (4 and 5: the wheel turned up and down; 8 and 9: a mouse's back and
  // forward buttons); `hold` a key held down meanwhile, as xdotool spells it ("ctrl").
  async clickAt(rect, button = 1, { hold } = {}) {
    const x = Math.round(rect.x + rect.width / 2);
    const y = Math.round(rect.y + rect.height / 2);
    const click = ['click', String(button)];
    await x11('xdotool', ['mousemove', '--window', await this.windowId(), String(x), String(y),
                          ...(hold ? ['keydown', hold, ...click, 'keyup', hold] : click)]);
  }

  // Ends the WebDriver session; the application closes its window and exits. Returns once the
  // window has gone, so that the next session cannot meet it.
  async close() {
    if (this.program) {
      // Deleting a chromedriver session leaves the browser; the runner ends the program with it,
      // whether or not the session could be deleted.
      try {
        await this.session.delete();
      } finally {
        const { runner } = this.program;
        runner.kill('SIGTERM');
        await this.program.exited;
        // Programs wine started for the program (its explorer, after a reveal) may still hold
        // the output open; nothing more is read from it.
        runner.stdout.destroy();
        runner.stderr.destroy();
      }
      return;
    }
    if (this.sessionLost) {
      // WebKitWebDriver learns of a crashed page only from a command to its session, and until
      // then holds it as its one session: end it (it fails), then the program itself.
      await this.session.delete().catch(() => {});
      try {
        process.kill(this.pid, 'SIGTERM');
      } catch {
        // It has ended already.
      }
    } else {
      await this.session.delete();
    }
    await waitFor(async () => !(await kelvaroWindowExists()), { timeoutMs: 10_000 });
  }
}

// True while a visible window titled "Kelvaro" exists.
export async function kelvaroWindowExists() {
  try {
    const search = onWindows ? ['--class', 'vexo-client.exe'] : ['--name', '^Kelvaro$'];
    const ids = await x11('xdotool', ['search', '--onlyvisible', ...search]);
    return ids.length > 0;
  } catch {
    return false;  // xdotool exits 1 when nothing matches
  }
}

// The WebKit web processes started by the running executable `app`: descendants of the process
// whose executable it is, named WebKitWebProcess.
async function applicationPid(app) {
  const executable = await realpath(app);
  for (const entry of await readdir('/proc')) {
    if (/^\d+$/.test(entry) && (await readlink(`/proc/${entry}/exe`).catch(() => '')) === executable) {
      return Number(entry);
    }
  }
  return null;
}

async function webProcessesOf(appPid) {
  const parents = new Map();
  const names = new Map();
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = await readFile(`/proc/${entry}/stat`, 'latin1');
      // The name is in parentheses and may hold blanks; the parent follows the state.
      const close = stat.lastIndexOf(')');
      names.set(Number(entry), stat.slice(stat.indexOf('(') + 1, close));
      parents.set(Number(entry), Number(stat.slice(close + 2).split(' ')[1]));
    } catch {
      // The process ended while it was read.
    }
  }
  const descendsFromApp = (pid) => {
    for (let at = parents.get(pid); at; at = parents.get(at)) if (at === appPid) return true;
    return false;
  };
  return [...names].filter(([pid, name]) => name.startsWith('WebKitWebProces') && descendsFromApp(pid))
    .map(([pid]) => pid);
}
