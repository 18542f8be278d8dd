// Chromium and its one page for one DLL connection (one environment): starts Chromium (again
// after it ended), opens and closes the page, and hands every other op to the page in arrival
// order.

import { join } from 'node:path';
import { ChromiumProcess } from './chromium-process.mjs';
import { X11Embedding } from './x11-embedding.mjs';
import { PageSession } from './page-session.mjs';

export class BrowserHost {
  #options; // { executable, headless, logPath }
  #print; // a line on standard output
  #emit = () => {}; // an event to the DLL
  #starting = null; // Promise<ChromiumProcess>
  #chromium = null;
  #initialTabUsed = false;
  #session = null;
  #opsDone = Promise.resolve();
  #browserExited = false; // Chromium ended under an open page: the environment is gone with it
  #scale = 1; // of the Chromium started next
  #messageAnnounced = false;

  constructor(options, print) {
    this.#options = options;
    this.#print = print;
  }

  connect(emit) {
    this.#emit = emit;
  }

  // Starts Chromium now, so it is ready by the time the DLL asks for the page.
  warmUp() {
    this.#ensureChromium().catch((error) => process.stderr.write(`chromium: ${error.message}\n`));
  }

  // Ops run one after the other; only `open` takes time, everything else is sent on at once.
  handleOp(op) {
    this.#opsDone = this.#opsDone
      .then(() => this.#runOp(op))
      .catch((error) => process.stderr.write(`ops: ${op.op}: ${error.message}\n`));
  }

  // Whether the environment this host serves has no page to lose: none was opened yet, or its
  // browser ended under it. The app then makes a new environment, on a new connection.
  get pageless() {
    return this.#session === null;
  }

  get browserExited() {
    return this.#browserExited;
  }

  crashPage() {
    if (this.#session) this.#session.crash();
    else process.stderr.write('crash: no page open\n');
  }

  async stop() {
    this.#session?.detach();
    this.#session = null;
    const chromium = this.#chromium ?? (await this.#starting?.catch(() => null));
    await chromium?.stop();
  }

  async #runOp(op) {
    if (op.op === 'open') return this.#open(op);
    if (op.op === 'close') return this.#close();
    if (op.op === 'crashBrowser') return this.#crashBrowser();
    if (!this.#session) {
      process.stderr.write(`ops: ${op.op} without an open page ignored\n`);
      return undefined;
    }
    return this.#session.handleOp(op);
  }

  async #open({ scale = 1, xid }) {
    if (this.#session) {
      this.#emit({ ev: 'opened', error: 'the page is already open' });
      return;
    }
    try {
      if (!Number.isFinite(scale) || scale <= 0) throw new Error('scale must be a positive number');
      let chromium = await this.#ensureChromium();
      // The runtime draws at the controller's scale (its bounds are physical pixels, and its
      // RasterizationScale follows the monitor); Chromium draws at the scale it started with.
      if (!this.#options.headless && chromium.scale !== scale) {
        this.#scale = scale;
        this.#chromium = null;
        await chromium.stop();
        chromium = await this.#ensureChromium();
      }
      const targetId = await this.#pageTarget(chromium);
      this.#session = await PageSession.attach({
        pipe: chromium.pipe,
        targetId,
        scale,
        // A headless Chromium has no window to put anywhere.
        embedding:
          !this.#options.headless && Number.isInteger(xid) && xid > 0 ? new X11Embedding(xid, chromium.pid) : null,
        downloadPath: join(chromium.profileDir, 'downloads'),
        emit: (event) => this.#emitFromPage(event),
        onLoaded: (url) => this.#print(`loaded ${url}`),
      });
      this.#emit({ ev: 'opened', browserVersion: chromium.browserVersion });
    } catch (error) {
      process.stderr.write(`open: ${error.message}\n`);
      this.#emit({ ev: 'opened', error: error.message });
    }
  }

  // The page's first web message is announced before it goes to the DLL: the start benchmark
  // times every program to this same moment.
  #emitFromPage(event) {
    if (event.ev === 'message' && !this.#messageAnnounced) {
      this.#messageAnnounced = true;
      this.#print('message');
    }
    this.#emit(event);
  }

  async #close() {
    if (!this.#session) return;
    const session = this.#session;
    this.#session = null;
    await session.close();
  }

  // The browser process ends as a crash would end it (SIGKILL to the PID we started); its end is
  // reported like any other.
  #crashBrowser() {
    if (this.#chromium) this.#chromium.crash();
    else process.stderr.write('crashBrowser: no browser running\n');
  }

  // The --app tab the first time; a fresh tab once that one was closed.
  async #pageTarget(chromium) {
    if (!this.#initialTabUsed) {
      this.#initialTabUsed = true;
      const { targetInfos } = await chromium.pipe.send('Target.getTargets');
      const tab = targetInfos.find((info) => info.type === 'page' && !info.openerId);
      if (tab) return tab.targetId;
    }
    const { targetId } = await chromium.pipe.send('Target.createTarget', { url: 'about:blank' });
    return targetId;
  }

  #ensureChromium() {
    if (this.#chromium) return Promise.resolve(this.#chromium);
    if (!this.#starting) {
      this.#starting = this.#startChromium().finally(() => {
        this.#starting = null;
      });
    }
    return this.#starting;
  }

  async #startChromium() {
    const chromium = await ChromiumProcess.start({ ...this.#options, scale: this.#scale });
    try {
      await chromium.waitUntilReady();
      await chromium.pipe.send('Target.setDiscoverTargets', { discover: true });
    } catch (error) {
      await chromium.stop();
      throw error;
    }
    this.#print(`browser ${chromium.pid}`);
    this.#print(`devtools 127.0.0.1:${chromium.devtoolsPort}`);
    this.#chromium = chromium;
    this.#initialTabUsed = false;
    chromium.exited.then(() => this.#onChromiumExited(chromium));
    return chromium;
  }

  #onChromiumExited(chromium) {
    if (chromium.stopping || chromium !== this.#chromium) return;
    process.stderr.write('chromium: the browser process ended\n');
    this.#chromium = null;
    const hadPage = this.#session !== null;
    this.#session?.detach();
    this.#session = null;
    if (hadPage) {
      this.#browserExited = true;
      this.#emit({ ev: 'processFailed', kind: 'browserExited' });
    }
    chromium.removeProfile();
  }
}
