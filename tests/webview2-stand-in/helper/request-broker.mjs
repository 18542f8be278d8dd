// Paused requests of the page: each Fetch.requestPaused becomes one `request` event with our
// own id, and the DLL's later `decide` resumes exactly that request. Nothing here waits on the
// DLL: decisions arrive whenever its UI thread gets to them.

import { brotliDecompressSync, gunzipSync, inflateSync } from 'node:zlib';

const DECODERS = { gzip: gunzipSync, 'x-gzip': gunzipSync, deflate: inflateSync, br: brotliDecompressSync };

// Chromium hands a fulfilled body to the page as is, so an encoded body is decoded here and
// the headers describing the encoded form are dropped.
function plainBody(headers, base64Body) {
  const encoding = headers.find(([name]) => name.toLowerCase() === 'content-encoding')?.[1]?.trim().toLowerCase();
  if (!encoding || encoding === 'identity') return { headers, body: base64Body };
  const decode = DECODERS[encoding];
  if (!decode) throw new Error(`unsupported Content-Encoding "${encoding}"`);
  const body = decode(Buffer.from(base64Body, 'base64')).toString('base64');
  const kept = headers.filter(([name]) => !['content-encoding', 'content-length'].includes(name.toLowerCase()));
  return { headers: kept, body };
}

function validHeaders(headers) {
  return (
    Array.isArray(headers) &&
    headers.every((pair) => Array.isArray(pair) && pair.length === 2 && pair.every((part) => typeof part === 'string'))
  );
}

export class RequestBroker {
  #send; // (method, params) -> Promise, on the page's session
  #emit;
  #topFrameId;
  #nextId = 1;
  #paused = new Map(); // our id -> { fetchId, url, send }
  #contentTypeByUrl = new Map(); // url -> Content-Type of the last body the DLL fulfilled it with
  #startedKinds = new Map(); // frame id -> the kind of the document navigation it started last

  constructor({ send, emit, topFrameId }) {
    this.#send = send;
    this.#emit = emit;
    this.#topFrameId = topFrameId;
  }

  // Chromium's Page.frameStartedNavigating, before the navigation's document request: its kind
  // goes with that request, as WebView2's NavigationStarting names it (NavigationKind). A step
  // within the document requests nothing and raises no NavigationStarting.
  onFrameStartedNavigating({ frameId, navigationType }) {
    const kind = {
      historyDifferentDocument: 'backOrForward', reload: 'reload', reloadBypassingCache: 'reload',
      differentDocument: 'newDocument',
    }[navigationType];
    if (kind) this.#startedKinds.set(frameId, kind);
  }

  // `source`: "document" for the page's own requests (its frames and dedicated workers, the main
  // script of a shared worker), "sharedWorker" or "serviceWorker" for those of a worker's own
  // target, whose `send` then resumes them.
  onRequestPaused({ requestId, request, frameId, resourceType }, { source = 'document', send = this.#send } = {}) {
    const id = this.#nextId++;
    this.#paused.set(id, { fetchId: requestId, url: request.url, send });
    const navigation = source === 'document' && resourceType === 'Document';
    const kind = navigation ? (this.#startedKinds.get(frameId) ?? 'newDocument') : undefined;
    if (navigation) this.#startedKinds.delete(frameId);
    this.#emit({
      ev: 'request',
      request: id,
      url: request.url,
      method: request.method,
      headers: Object.entries(request.headers ?? {}),
      resourceType,
      frame: frameId === this.#topFrameId ? 'top' : 'child',
      navigation,
      ...(kind ? { kind } : {}),
      source,
    });
  }

  decide(op) {
    const paused = this.#paused.get(op.request);
    if (!paused) {
      process.stderr.write(`decide: no pending request ${JSON.stringify(op.request)}\n`);
      return;
    }
    let command;
    try {
      command = this.#commandFor(op, paused);
    } catch (error) {
      // The request still needs an answer: a broken decision fails it instead of leaving
      // the page waiting forever.
      process.stderr.write(`decide: request ${op.request}: ${error.message}; failing it\n`);
      command = ['Fetch.failRequest', { requestId: paused.fetchId, errorReason: 'Failed' }];
    }
    this.#paused.delete(op.request);
    paused.send(...command).catch((error) => process.stderr.write(`decide: request ${op.request}: ${error.message}\n`));
  }

  contentTypeOf(url) {
    return this.#contentTypeByUrl.get(url) ?? '';
  }

  #commandFor(op, { fetchId, url }) {
    switch (op.action) {
      case 'continue':
        return ['Fetch.continueRequest', { requestId: fetchId }];
      case 'fail':
        return ['Fetch.failRequest', { requestId: fetchId, errorReason: 'Aborted' }];
      case 'fulfil': {
        if (!Number.isInteger(op.status) || op.status < 100 || op.status > 999) throw new Error('fulfil needs an integer status');
        const headers = op.headers ?? [];
        if (!validHeaders(headers)) throw new Error('fulfil needs headers as [name, value] string pairs');
        const decoded = plainBody(headers, typeof op.body === 'string' ? op.body : '');
        const contentType = decoded.headers.find(([name]) => name.toLowerCase() === 'content-type')?.[1];
        if (contentType) this.#rememberContentType(url, contentType);
        const params = {
          requestId: fetchId,
          responseCode: op.status,
          responseHeaders: decoded.headers.map(([name, value]) => ({ name, value })),
          body: decoded.body,
        };
        if (typeof op.reason === 'string' && op.reason !== '') params.responsePhrase = op.reason;
        return ['Fetch.fulfillRequest', params];
      }
      default:
        throw new Error(`unknown action ${JSON.stringify(op.action)}`);
    }
  }

  #rememberContentType(url, contentType) {
    this.#contentTypeByUrl.delete(url);
    this.#contentTypeByUrl.set(url, contentType);
    if (this.#contentTypeByUrl.size > 256) this.#contentTypeByUrl.delete(this.#contentTypeByUrl.keys().next().value);
  }
}
