// The DevTools protocol over Chromium's --remote-debugging-pipe: Chromium reads commands on
// its fd 3 and writes answers and events on its fd 4, each message JSON ended by a NUL byte.

import { EventEmitter } from 'node:events';

const DEFAULT_TIMEOUT_MS = 15_000;

export class CdpError extends Error {
  constructor(method, message) {
    super(`${method}: ${message}`);
    this.method = method;
  }
}

export class CdpPipe extends EventEmitter {
  #writable;
  #nextId = 1;
  #pending = new Map(); // id -> { method, resolve, reject, timer }
  #chunks = [];
  #closed = false;

  // Emits 'event' ({ method, params, sessionId }) and 'close' once the pipe is gone.
  constructor(writable, readable) {
    super();
    this.#writable = writable;
    readable.on('data', (chunk) => this.#onData(chunk));
    readable.on('close', () => this.#close('pipe closed'));
    readable.on('error', () => this.#close('pipe failed'));
    writable.on('error', () => this.#close('pipe failed'));
  }

  get closed() {
    return this.#closed;
  }

  // Resolves with the command's result; rejects with a CdpError on a protocol error, a
  // timeout or a closed pipe. Commands are written in call order, so callers that need
  // ordering only have to call in order, not wait for each answer.
  send(method, params = {}, sessionId = undefined, { timeoutMs = DEFAULT_TIMEOUT_MS } = {}) {
    if (this.#closed) return Promise.reject(new CdpError(method, 'pipe closed'));
    const id = this.#nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.#pending.delete(id);
        reject(new CdpError(method, `no answer within ${timeoutMs} ms`));
      }, timeoutMs);
      this.#pending.set(id, { method, resolve, reject, timer });
      this.#writable.write(JSON.stringify(message) + '\0');
    });
  }

  #onData(chunk) {
    let start = 0;
    for (let end = chunk.indexOf(0); end !== -1; end = chunk.indexOf(0, start)) {
      this.#chunks.push(chunk.subarray(start, end));
      const text = Buffer.concat(this.#chunks).toString('utf8');
      this.#chunks = [];
      start = end + 1;
      this.#dispatch(text);
    }
    if (start < chunk.length) this.#chunks.push(chunk.subarray(start));
  }

  #dispatch(text) {
    let message;
    try {
      message = JSON.parse(text);
    } catch {
      process.stderr.write(`cdp: unreadable message from Chromium ignored\n`);
      return;
    }
    if (message.id === undefined) {
      this.emit('event', { method: message.method, params: message.params ?? {}, sessionId: message.sessionId });
      return;
    }
    const pending = this.#pending.get(message.id);
    if (!pending) return;
    this.#pending.delete(message.id);
    clearTimeout(pending.timer);
    if (message.error) pending.reject(new CdpError(pending.method, message.error.message ?? 'error'));
    else pending.resolve(message.result ?? {});
  }

  #close(reason) {
    if (this.#closed) return;
    this.#closed = true;
    for (const { method, reject, timer } of this.#pending.values()) {
      clearTimeout(timer);
      reject(new CdpError(method, reason));
    }
    this.#pending.clear();
    this.emit('close');
  }
}
