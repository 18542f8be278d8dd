// One page target seen through a flattened DevTools session: request interception, the
// binding and shim, navigation events, message delivery, new windows, permissions,
// downloads and crashes. Every handler answers at once; nothing waits on the DLL.

import { randomBytes } from 'node:crypto';
import { FrameContexts } from './frame-contexts.mjs';
import { NavigationEvents } from './navigation-events.mjs';
import { RequestBroker } from './request-broker.mjs';
import { shimSource } from './shim.mjs';

// Every http and https request, paused before it is sent.
const FETCH_PATTERNS = [
  { urlPattern: 'http://*', requestStage: 'Request' },
  { urlPattern: 'https://*', requestStage: 'Request' },
];

const NAVIGATE_TIMEOUT_MS = 120_000; // Page.navigate answers only once the DLL decided
const PAGE_CALL_TIMEOUT_MS = 30_000;
const MAX_WAITING_WINDOW_OPENS = 16;

const GRANTS = {
  notifications: 'notifications',
  geolocation: 'geolocation',
  camera: 'videoCapture',
  microphone: 'audioCapture',
  clipboardRead: 'clipboardReadWrite',
};
const PERMISSION_STATES = new Set(['allow', 'deny', 'default']);

function randomName(prefix) {
  return prefix + randomBytes(12).toString('hex');
}

export class PageSession {
  #pipe;
  #embedding = null;
  #emit;
  #onLoaded;
  targetId;
  sessionId;
  #bindingName = randomName('__kelvaroBinding_');
  #entryKey = randomName('__kelvaroEntry_');
  #requests;
  #navigation;
  #contexts;
  #nextId = 1;
  #permissions = new Map(); // our id -> { uniqueContextId, shimId, kind, origin }
  #newWindows = new Map(); // our id -> targetId of the window Chromium opened
  #downloads = new Map(); // our id -> guid
  #windowOpens = []; // Page.windowOpen events not yet matched with their target
  #switchScripts = new Map(); // the shim's switch -> the document-created script that turns it off
  #workers = new Map(); // session id -> the source kind of a shared or service worker's requests
  #listener = ({ method, params, sessionId }) => {
    if (sessionId === undefined) this.#onBrowserEvent(method, params);
    else if (sessionId === this.sessionId) this.#onSessionEvent(method, params);
    else if (this.#workers.has(sessionId) && method === 'Fetch.requestPaused') {
      this.#requests.onRequestPaused(params, {
        source: this.#workers.get(sessionId),
        send: (command, commandParams) => this.#pipe.send(command, commandParams, sessionId),
      });
    }
  };

  // Attaches to targetId and sets the page up; resolves once the shim is in place.
  static async attach({ pipe, targetId, scale, embedding, downloadPath, emit, onLoaded }) {
    const session = new PageSession(pipe, targetId, emit, onLoaded);
    session.#embedding = embedding;
    try {
      await session.#setUp(scale, downloadPath);
    } catch (error) {
      session.detach();
      throw error;
    }
    return session;
  }

  constructor(pipe, targetId, emit, onLoaded) {
    this.#pipe = pipe;
    this.targetId = targetId;
    this.#emit = emit;
    this.#onLoaded = onLoaded;
    // A page target's id is its main frame's id.
    this.#requests = new RequestBroker({ send: (method, params) => this.#send(method, params), emit, topFrameId: targetId });
    this.#navigation = new NavigationEvents({ emit, onLoaded: (url) => this.#onLoaded(url), topFrameId: targetId });
    this.#contexts = new FrameContexts({
      evaluate: (expression, uniqueContextId) =>
        this.#send('Runtime.evaluate', { expression, uniqueContextId, returnByValue: true }, { timeoutMs: PAGE_CALL_TIMEOUT_MS }),
      entryKey: this.#entryKey,
      topFrameId: targetId,
    });
  }

  #send(method, params = {}, options = undefined) {
    return this.#pipe.send(method, params, this.sessionId, options);
  }

  async #setUp(scale, downloadPath) {
    this.#pipe.on('event', this.#listener);
    ({ sessionId: this.sessionId } = await this.#pipe.send('Target.attachToTarget', { targetId: this.targetId, flatten: true }));
    await Promise.all([
      this.#send('Page.enable'),
      this.#send('Runtime.enable'),
      this.#send('Network.enable'),
      this.#send('Inspector.enable'),
      this.#send('Fetch.enable', { patterns: FETCH_PATTERNS }),

      this.#pipe.send('Browser.setDownloadBehavior', { behavior: 'allowAndName', downloadPath, eventsEnabled: true }),
      this.#send('Runtime.addBinding', { name: this.#bindingName }),
      this.#send('Emulation.setDeviceMetricsOverride', { width: 0, height: 0, deviceScaleFactor: scale, mobile: false }),
    ]);
    // Sent after the binding, before any script of the DLL: it is the first one to run.
    await this.#send('Page.addScriptToEvaluateOnNewDocument', {
      source: shimSource({ bindingName: this.#bindingName, entryKey: this.#entryKey }),
    });
  }

  // Events of this page's session.
  #onSessionEvent(method, params) {
    switch (method) {
      case 'Fetch.requestPaused':
        return this.#requests.onRequestPaused(params);
      case 'Network.requestWillBeSent':
        return this.#navigation.onRequestWillBeSent(params);
      case 'Network.responseReceived':
        return this.#navigation.onResponseReceived(params);
      case 'Network.loadingFailed':
        return this.#navigation.onLoadingFailed(params);
      case 'Network.loadingFinished':
        return this.#navigation.onLoadingFinished(params);
      case 'Page.frameStartedNavigating':
        return this.#requests.onFrameStartedNavigating(params);
      case 'Page.frameNavigated':
        this.#contexts.onFrameNavigated(params);
        return this.#navigation.onFrameNavigated(params);
      case 'Page.navigatedWithinDocument':
        return this.#navigation.onNavigatedWithinDocument(params);
      case 'Page.domContentEventFired':
        return this.#navigation.onDomContentEventFired();
      case 'Page.loadEventFired':
        return this.#navigation.onLoadEventFired();
      case 'Page.windowOpen':
        this.#windowOpens.push(params);
        if (this.#windowOpens.length > MAX_WAITING_WINDOW_OPENS) this.#windowOpens.shift();
        return undefined;
      case 'Runtime.executionContextCreated':
        return this.#contexts.onContextCreated(params);
      case 'Runtime.executionContextDestroyed':
        return this.#contexts.onContextDestroyed(params);
      case 'Runtime.executionContextsCleared':
        return this.#contexts.onContextsCleared();
      case 'Runtime.bindingCalled':
        return this.#onBindingCalled(params);
      case 'Inspector.targetCrashed':
        return this.#emit({ ev: 'processFailed', kind: 'renderExited' });
      default:
        return undefined;
    }
  }

  // Browser-wide events that concern this page.
  #onBrowserEvent(method, params) {
    if (method === 'Target.detachedFromTarget') this.#workers.delete(params.sessionId);
    else if (method === 'Target.targetCreated') {
      this.#onWorkerCreated(params.targetInfo);
      this.#onTargetCreated(params.targetInfo);
    }
    else if (method === 'Browser.downloadWillBegin') this.#onDownloadWillBegin(params);
  }

  // Shared and service workers run apart from the page, each a target of its own, whose
  // requests are paused from the moment it is attached to. (Holding a worker at its start would
  // need the browser's auto-attach, which also holds the windows the page opens.) So a worker's
  // requests in its first moments may pass before that.
  #onWorkerCreated(info) {
    const source = { shared_worker: 'sharedWorker', service_worker: 'serviceWorker' }[info?.type];
    if (!source) return;
    this.#pipe
      .send('Target.attachToTarget', { targetId: info.targetId, flatten: true })
      .then(({ sessionId }) => {
        this.#workers.set(sessionId, source);
        return this.#pipe.send('Fetch.enable', { patterns: FETCH_PATTERNS }, sessionId);
      })
      .catch((error) => process.stderr.write(`worker: ${error.message}\n`));
  }

  #onTargetCreated(info) {
    if (info.type !== 'page' || info.openerId !== this.targetId) return;
    // Chromium reports the window.open call on the page before the window's target; the
    // target itself has no URL yet.
    const index = this.#windowOpens.findIndex((open) => info.url && open.url === info.url);
    const [windowOpen] = this.#windowOpens.splice(index === -1 ? 0 : index, 1);
    const id = this.#nextId++;
    this.#newWindows.set(id, info.targetId);
    this.#emit({
      ev: 'newWindow',
      request: id,
      url: windowOpen?.url ?? info.url,
      userInitiated: Boolean(windowOpen?.userGesture),
    });
  }

  #onDownloadWillBegin({ guid, url, suggestedFilename }) {
    const id = this.#nextId++;
    this.#downloads.set(id, guid);
    this.#emit({ ev: 'download', request: id, url, mimeType: this.#requests.contentTypeOf(url), suggestedName: suggestedFilename });
  }

  #onBindingCalled({ name, payload, executionContextId }) {
    if (name !== this.#bindingName) return;
    const context = this.#contexts.contextOf(executionContextId);
    let envelope;
    try {
      envelope = JSON.parse(payload);
    } catch {
      return;
    }
    if (envelope?.type === 'message') {
      if (!this.#contexts.isTopDocument(context) || typeof envelope.json !== 'string') return;
      this.#emit({
        ev: 'message',
        source: String(envelope.source),
        json: envelope.json,
        string: envelope.isString ? JSON.parse(envelope.json) : null,
      });
    } else if (envelope?.type === 'permission' && context && Object.hasOwn(GRANTS, envelope.kind)) {
      const id = this.#nextId++;
      let origin = '';
      try {
        origin = new URL(envelope.url).origin;
      } catch {
        // An opaque document: nothing to grant, the answer still settles the prompt.
      }
      this.#permissions.set(id, { uniqueContextId: context.uniqueId, shimId: envelope.id, kind: envelope.kind, origin });
      this.#emit({
        ev: 'permission',
        request: id,
        kind: envelope.kind,
        url: String(envelope.url),
        userInitiated: Boolean(envelope.userInitiated),
      });
    }
  }

  // Ops of the DLL once the page is open; none of them waits for Chromium's answer.
  handleOp(op) {
    switch (op.op) {
      case 'addScript':
        return this.#addScript(op);
      case 'removeScript':
        return this.#fireAndReport('removeScript', 'Page.removeScriptToEvaluateOnNewDocument', { identifier: String(op.scriptId) });
      case 'bounds':
        return this.#setBounds(op);
      case 'visible':
        return this.#setVisible(op);
      case 'navigate':
        return this.#navigate(op);
      case 'reload':
        return this.#fireAndReport('reload', 'Page.reload');
      case 'browserKeys':
      case 'zoomControl':
        return this.#setShimSwitch(op.op, op);
      case 'decide':
        return this.#requests.decide(op);
      case 'post':
        return this.#post(op);
      case 'newWindow':
        return this.#answerNewWindow(op);
      case 'permission':
        return this.#answerPermission(op);
      case 'download':
        return this.#answerDownload(op);
      default:
        process.stderr.write(`ops: unknown op ${JSON.stringify(op.op)} ignored\n`);
        return undefined;
    }
  }

  #fireAndReport(what, method, params = {}, sessionless = false) {
    const sent = sessionless ? this.#pipe.send(method, params) : this.#send(method, params);
    return sent.catch((error) => process.stderr.write(`${what}: ${error.message}\n`));
  }

  // A setting the shim keeps (`name`: browserKeys, zoomControl; on by default) reaches the
  // documents there are now and, through a document-created script after the shim, every later
  // one; a change replaces that script.
  async #setShimSwitch(name, { enabled }) {
    const on = enabled !== false;
    this.#contexts.callShimEverywhere(name, on);
    const previous = this.#switchScripts.get(name);
    this.#switchScripts.delete(name);
    if (previous) await this.#fireAndReport(name, 'Page.removeScriptToEvaluateOnNewDocument', { identifier: previous });
    if (on) return;
    const source = `globalThis[${JSON.stringify(this.#entryKey)}]?.${name}(false);`;
    const { identifier } = await this.#send('Page.addScriptToEvaluateOnNewDocument', { source });
    this.#switchScripts.set(name, identifier);
  }

  #addScript({ id, source }) {
    if (typeof source !== 'string') {
      this.#emit({ ev: 'scriptAdded', id, error: 'addScript needs a "source" text' });
      return;
    }
    this.#send('Page.addScriptToEvaluateOnNewDocument', { source }).then(
      ({ identifier }) => this.#emit({ ev: 'scriptAdded', id, scriptId: identifier }),
      (error) => this.#emit({ ev: 'scriptAdded', id, error: error.message }),
    );
  }

  #setBounds({ width, height, scale = 1, x, y, screenX, screenY }) {
    if (![width, height, scale].every((value) => Number.isFinite(value) && value > 0)) {
      process.stderr.write('bounds: width, height and scale must be positive numbers; ignored\n');
      return;
    }
    this.#fireAndReport('bounds', 'Emulation.setDeviceMetricsOverride', {
      width: Math.round(width / scale),
      height: Math.round(height / scale),
      deviceScaleFactor: scale,
      mobile: false,
    });
    if (this.#embedding) {
      this.#embedding.place({ x, y, width, height });
    } else if (Number.isFinite(screenX) && Number.isFinite(screenY)) {
      this.#setWindowBounds({ left: Math.round(screenX), top: Math.round(screenY), width: Math.round(width), height: Math.round(height) });
    }
  }

  #setWindowBounds(bounds) {
    this.#pipe
      .send('Browser.getWindowForTarget', { targetId: this.targetId })
      .then(({ windowId }) => this.#pipe.send('Browser.setWindowBounds', { windowId, bounds }))
      .catch((error) => process.stderr.write(`window bounds: ${error.message}\n`));
  }

  // Chromium hides a page whose window is minimized; that is the one hidden state it offers
  // without freezing the page.
  #setVisible({ value }) {
    this.#fireAndReport('visible', 'Emulation.setFocusEmulationEnabled', { enabled: Boolean(value) });
    if (this.#embedding) {
      this.#embedding.show(Boolean(value));
      return;
    }
    this.#pipe
      .send('Browser.getWindowForTarget', { targetId: this.targetId })
      .then(({ windowId }) =>
        this.#pipe.send('Browser.setWindowBounds', { windowId, bounds: { windowState: value ? 'normal' : 'minimized' } }),
      )
      .then(() => (value ? this.#send('Page.setWebLifecycleState', { state: 'active' }) : undefined))
      .catch((error) => process.stderr.write(`visible: ${error.message}\n`));
  }

  #navigate({ url }) {
    if (typeof url !== 'string' || url === '') {
      process.stderr.write('navigate: needs a "url"; ignored\n');
      return;
    }
    this.#send('Page.navigate', { url }, { timeoutMs: NAVIGATE_TIMEOUT_MS }).then(
      (answer) => this.#navigation.onNavigateAnswer(url, answer),
      (error) => this.#navigation.onNavigateAnswer(url, { errorText: error.message }),
    );
  }

  #post({ json }) {
    try {
      if (typeof json !== 'string') throw new Error('needs a "json" text');
      JSON.parse(json);
    } catch (error) {
      process.stderr.write(`post: ${error.message}; ignored\n`);
      return;
    }
    this.#contexts.post(json);
  }

  #answerNewWindow({ request, handled }) {
    const targetId = this.#newWindows.get(request);
    if (targetId === undefined) {
      process.stderr.write(`newWindow: no pending request ${JSON.stringify(request)}\n`);
      return;
    }
    this.#newWindows.delete(request);
    if (handled) this.#fireAndReport('newWindow', 'Target.closeTarget', { targetId }, true);
  }

  #answerPermission({ request, state }) {
    const pending = this.#permissions.get(request);
    if (pending === undefined || !PERMISSION_STATES.has(state)) {
      process.stderr.write(`permission: no pending request ${JSON.stringify(request)} or bad state ${JSON.stringify(state)}\n`);
      return;
    }
    this.#permissions.delete(request);
    const settle = () => this.#contexts.callShim(pending.uniqueContextId, 'settle', pending.shimId, state);
    if (state !== 'allow' || !pending.origin) {
      settle();
      return;
    }
    this.#pipe
      .send('Browser.grantPermissions', { origin: pending.origin, permissions: [GRANTS[pending.kind]] })
      .catch((error) => process.stderr.write(`permission: grant failed: ${error.message}\n`))
      .then(settle);
  }

  #answerDownload({ request, cancel }) {
    const guid = this.#downloads.get(request);
    if (guid === undefined) {
      process.stderr.write(`download: no pending request ${JSON.stringify(request)}\n`);
      return;
    }
    this.#downloads.delete(request);
    if (cancel) this.#fireAndReport('download', 'Browser.cancelDownload', { guid }, true);
  }

  crash() {
    // The renderer dies before it could answer.
    this.#send('Page.crash', {}, { timeoutMs: 5_000 }).catch(() => {});
  }

  // Stops listening; the page itself stays unless close() asked Chromium to close it.
  detach() {
    this.#pipe.off('event', this.#listener);
  }

  close() {
    this.detach();
    return this.#fireAndReport('close', 'Target.closeTarget', { targetId: this.targetId }, true);
  }
}
