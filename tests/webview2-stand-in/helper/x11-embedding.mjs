// Puts Chromium's window inside the program's own X window (the one wine made for the window
// that the controller was created for), at the controller's bounds, so the page shows where the
// real runtime would draw it. Off when the DLL names no parent window (headless runs, tests).
import { execFile } from 'node:child_process';

const XDOTOOL_TIMEOUT_MS = 5_000;
const FIND_ATTEMPTS = 50;
const FIND_PAUSE_MS = 100;

function xdotool(...args) {
  return new Promise((resolve, reject) => {
    execFile('xdotool', args, { timeout: XDOTOOL_TIMEOUT_MS }, (error, stdout) =>
      error ? reject(error) : resolve(stdout.trim()));
  });
}

const REPARENT_ATTEMPTS = 10;
const REPARENT_SETTLE_MS = 200;

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The X parent of `window`, as xwininfo reports it.
function parentOf(window) {
  return new Promise((resolve) => {
    execFile('xwininfo', ['-id', String(window), '-tree'], { timeout: XDOTOOL_TIMEOUT_MS }, (error, stdout) => {
      const match = /Parent window id: (0x[0-9a-f]+)/i.exec(stdout ?? '');
      resolve(error || !match ? 0 : Number.parseInt(match[1], 16));
    });
  });
}

export class X11Embedding {
  #parent;
  #chromiumPid;
  #window = null;
  #placing = Promise.resolve();

  constructor(parentXid, chromiumPid) {
    this.#parent = String(parentXid);
    this.#chromiumPid = String(chromiumPid);
  }

  // Bounds in the parent's pixels. Calls are applied one after the other, in order.
  place({ x = 0, y = 0, width, height }) {
    this.#placing = this.#placing
      .then(async () => {
        const window = await this.#embedded();
        await xdotool('windowmove', window, String(Math.round(x)), String(Math.round(y)));
        await xdotool('windowsize', window, String(Math.round(width)), String(Math.round(height)));
      })
      .catch((error) => process.stderr.write(`embedding: ${error.message}\n`));
    return this.#placing;
  }

  // Unmapped, Chromium's page is hidden as the real runtime's is with IsVisible off.
  show(visible) {
    this.#placing = this.#placing
      .then(async () => xdotool(visible ? 'windowmap' : 'windowunmap', await this.#embedded()))
      .catch((error) => process.stderr.write(`embedding: ${error.message}\n`));
    return this.#placing;
  }

  async #embedded() {
    if (this.#window) return this.#window;
    let found = '';
    for (let attempt = 0; attempt < FIND_ATTEMPTS && !found; attempt += 1) {
      found = (await xdotool('search', '--onlyvisible', '--pid', this.#chromiumPid).catch(() => ''))
        .split('\n').filter(Boolean)[0] ?? '';
      if (!found) await pause(FIND_PAUSE_MS);
    }
    if (!found) throw new Error(`no window of Chromium (pid ${this.#chromiumPid}) to embed`);
    // The window manager lets go of a window reparented away from it; mapping shows it again. A
    // window manager still taking the new window over may take it back, so it is checked.
    for (let attempt = 0; attempt < REPARENT_ATTEMPTS; attempt += 1) {
      await xdotool('windowreparent', found, this.#parent);
      await xdotool('windowmap', found);
      await pause(REPARENT_SETTLE_MS);
      if (await parentOf(found) === Number(this.#parent)) {
        this.#window = found;
        return found;
      }
    }
    throw new Error(`Chromium's window ${found} stays outside the program's window`);
  }
}
