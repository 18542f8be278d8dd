// The page's JavaScript contexts: which frame each belongs to, and which one is the top
// document's. A `post` is bound to the top document current when it arrives; if that document
// has committed but its context is not reported yet, the post waits for exactly that context
// and is dropped once another document commits.

const MAX_WAITING_POSTS = 1000;

export class FrameContexts {
  #evaluate; // (expression, uniqueContextId) -> Promise
  #entryKey;
  #topFrameId;
  #contexts = new Map(); // executionContextId -> { frameId, isDefault, uniqueId }
  #topContext = null; // { uniqueId } of the current top document, once known
  #waitingPosts = []; // JSON texts for the committed top document, until its context appears

  constructor({ evaluate, entryKey, topFrameId }) {
    this.#evaluate = evaluate;
    this.#entryKey = entryKey;
    this.#topFrameId = topFrameId;
  }

  // The context a binding call came from, or undefined.
  contextOf(executionContextId) {
    return this.#contexts.get(executionContextId);
  }

  isTopDocument(context) {
    return context !== undefined && context.isDefault && context.frameId === this.#topFrameId;
  }

  onContextCreated({ context }) {
    const entry = { frameId: context.auxData?.frameId, isDefault: Boolean(context.auxData?.isDefault), uniqueId: context.uniqueId };
    this.#contexts.set(context.id, entry);
    if (!this.isTopDocument(entry)) return;
    this.#topContext = entry;
    const waiting = this.#waitingPosts;
    this.#waitingPosts = [];
    for (const json of waiting) this.#deliver(json, entry.uniqueId);
  }

  onContextDestroyed({ executionContextId }) {
    const entry = this.#contexts.get(executionContextId);
    this.#contexts.delete(executionContextId);
    if (entry && entry === this.#topContext) this.#topContext = null;
  }

  onContextsCleared() {
    this.#contexts.clear();
    this.#topContext = null;
  }

  onFrameNavigated({ frame }) {
    if (frame.parentId || frame.id !== this.#topFrameId) return;
    this.#topContext = null;
    this.#waitingPosts = [];
  }

  post(json) {
    if (this.#topContext) {
      this.#deliver(json, this.#topContext.uniqueId);
    } else if (this.#waitingPosts.length < MAX_WAITING_POSTS) {
      this.#waitingPosts.push(json);
    } else {
      process.stderr.write('post: too many messages waiting for the document; dropped\n');
    }
  }

  // Runs `entry.method(...args)` of the shim in every document's own context (the shim's world).
  callShimEverywhere(method, ...args) {
    for (const entry of this.#contexts.values()) {
      if (entry.isDefault) this.callShim(entry.uniqueId, method, ...args);
    }
  }

  // Runs `entry.method(...args)` of the shim in the given context; a context that is gone
  // makes Chromium refuse, which drops the call as intended.
  callShim(uniqueContextId, method, ...args) {
    const expression = `globalThis[${JSON.stringify(this.#entryKey)}].${method}(${args.map((arg) => JSON.stringify(arg)).join(', ')})`;
    return this.#evaluate(expression, uniqueContextId).catch((error) =>
      process.stderr.write(`page: ${method} not delivered: ${error.message}\n`),
    );
  }

  #deliver(json, uniqueContextId) {
    this.callShim(uniqueContextId, 'deliver', json);
  }
}
