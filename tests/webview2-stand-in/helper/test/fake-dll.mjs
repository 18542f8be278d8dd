// A stand-in for the stand-in DLL: starts the helper, connects like the DLL does, speaks the
// wire protocol, and serves a small site from memory through `decide`.

import { spawn } from 'node:child_process';
import { connect } from 'node:net';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const HELPER = join(dirname(fileURLToPath(import.meta.url)), '..', 'stand-in-helper.mjs');
// Guards against a hang, not a speed check: a step that never happens fails the test.
const STEP_LIMIT_MS = 20_000;

export const ORIGIN = 'http://vexo.localhost';

// Waits for something to show up in a growing list; `check` returns a value once satisfied.
class Watched {
  items = [];
  #waiters = new Set();

  push(item) {
    this.items.push(item);
    for (const waiter of [...this.#waiters]) waiter();
  }

  waitFor(check, what) {
    return new Promise((resolve, reject) => {
      const waiter = () => {
        const found = check(this.items);
        if (found === undefined) return;
        this.#waiters.delete(waiter);
        clearTimeout(timer);
        resolve(found);
      };
      const timer = setTimeout(() => {
        this.#waiters.delete(waiter);
        const recent = this.items.slice(-8).map((item) => JSON.stringify(item).slice(0, 160));
        reject(new Error(`never saw ${what}; last seen:\n  ${recent.join('\n  ')}`));
      }, STEP_LIMIT_MS);
      this.#waiters.add(waiter);
      waiter();
    });
  }
}

export class HelperProcess {
  child;
  stdout = new Watched();
  stderr = '';
  exited;

  static start(args = ['--headless']) {
    const helper = new HelperProcess();
    helper.child = spawn(process.execPath, [HELPER, ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
    helper.exited = new Promise((resolve) => helper.child.once('exit', (code, signal) => resolve(code ?? signal)));
    let partial = '';
    helper.child.stdout.setEncoding('utf8').on('data', (text) => {
      const lines = (partial + text).split('\n');
      partial = lines.pop();
      for (const line of lines) helper.stdout.push(line);
    });
    helper.child.stderr.setEncoding('utf8').on('data', (text) => {
      helper.stderr += text;
      if (process.env.KELVARO_HELPER_VERBOSE) process.stderr.write(text);
    });
    return helper;
  }

  line(pattern) {
    return this.stdout.waitFor((lines) => lines.map((line) => line.match(pattern)).find(Boolean), `a line ${pattern}`);
  }

  async port() {
    const [, port] = await this.line(/^helper 127\.0\.0\.1:(\d+)$/);
    return Number(port);
  }

  // The Chromium process and profile the helper reported on standard error.
  chromium() {
    const match = this.stderr.match(/chromium pid (\d+) profile (\S+)/);
    return match ? { pid: Number(match[1]), profileDir: match[2] } : null;
  }

  async stop() {
    if (this.child.exitCode === null && this.child.signalCode === null) this.child.kill('SIGTERM');
    return this.exited;
  }
}

export class FakeDll {
  socket;
  events = new Watched();
  // url -> { status, type, body } served on `request`; a function gets the event and returns
  // a decide op (without `op`/`request`) or null to leave the request to the test.
  site = new Map();
  respond = (event) => this.serveFromSite(event);

  static async connect(port) {
    const dll = new FakeDll();
    dll.socket = connect(port, '127.0.0.1');
    await new Promise((resolve, reject) => {
      dll.socket.once('connect', resolve);
      dll.socket.once('error', reject);
    });
    let partial = '';
    dll.socket.setEncoding('utf8').on('data', (text) => {
      const lines = (partial + text).split('\n');
      partial = lines.pop();
      for (const line of lines) dll.#onEvent(JSON.parse(line));
    });
    return dll;
  }

  send(op) {
    this.socket.write(JSON.stringify(op) + '\n');
  }

  sendRaw(text) {
    this.socket.write(text);
  }

  // Index to pass as `since` so a wait only looks at what comes after this point.
  mark() {
    return this.events.items.length;
  }

  next(ev, { since = 0, where = () => true } = {}) {
    return this.events.waitFor(
      (events) => events.slice(since).find((event) => event.ev === ev && where(event)),
      `a "${ev}" event`,
    );
  }

  async open(scale = 1) {
    this.send({ op: 'open', scale });
    const opened = await this.next('opened');
    if (opened.error) throw new Error(`open failed: ${opened.error}`);
    return opened;
  }

  // Navigates and resolves with the navigationCompleted event of that navigation.
  async navigate(path) {
    const since = this.mark();
    this.send({ op: 'navigate', url: ORIGIN + path });
    return this.next('navigationCompleted', { since });
  }

  // Runs `code` in the top document through the page's own probe listener (test/site/app.js)
  // and resolves with what it evaluated to.
  async probe(code) {
    const probeId = Math.random().toString(36).slice(2);
    const since = this.mark();
    this.send({ op: 'post', json: JSON.stringify({ probe: code, probeId }) });
    const message = await this.next('message', { since, where: (event) => JSON.parse(event.json)?.probeId === probeId });
    const answer = JSON.parse(message.json);
    if ('probeError' in answer) throw new Error(`probe failed: ${answer.probeError}`);
    return answer.probeResult;
  }

  close() {
    this.socket.end();
  }

  // As the DLL lets go of an environment: its end of the connection, then the helper's.
  letGo() {
    const helperEnded = new Promise((resolve) => this.socket.once('end', resolve));
    this.socket.end();
    return helperEnded;
  }

  #onEvent(event) {
    this.events.push(event);
    if (event.ev !== 'request') return;
    const decision = this.respond(event);
    if (decision) this.send({ op: 'decide', request: event.request, ...decision });
  }

  serveFromSite({ url }) {
    const page = this.site.get(url);
    if (!page) return { action: 'fail' };
    return {
      action: 'fulfil',
      status: page.status ?? 200,
      reason: 'OK',
      headers: [['Content-Type', page.type]],
      body: Buffer.from(page.body).toString('base64'),
    };
  }
}
