// The top frame's navigation, told to the DLL as contentLoading → domContentLoaded →
// navigationCompleted. A failed navigation is reported once even though Chromium tells us
// twice (Page.navigate's answer and the document request's loadingFailed).

export class NavigationEvents {
  #emit;
  #onLoaded;
  #topFrameId;
  #currentUrl = 'about:blank';
  #currentStatus = 0;
  #showingErrorPage = false;
  #statusByLoader = new Map(); // loaderId -> HTTP status of the top document's response
  #topDocumentRequests = new Map(); // Network requestId (= loaderId) -> url, while in flight
  #reportedFailures = new Set();

  constructor({ emit, onLoaded, topFrameId }) {
    this.#emit = emit;
    this.#onLoaded = onLoaded;
    this.#topFrameId = topFrameId;
  }

  get currentUrl() {
    return this.#currentUrl;
  }

  onRequestWillBeSent({ requestId, loaderId, frameId, type, request }) {
    if (type === 'Document' && frameId === this.#topFrameId && requestId === loaderId) {
      this.#topDocumentRequests.set(requestId, request.url);
    }
  }

  onResponseReceived({ requestId, type, frameId, response }) {
    if (type === 'Document' && frameId === this.#topFrameId) this.#statusByLoader.set(requestId, response.status);
  }

  onLoadingFailed({ requestId, errorText }) {
    const url = this.#topDocumentRequests.get(requestId);
    if (url === undefined) return;
    this.#reportFailure(requestId, url, errorText);
  }

  onLoadingFinished({ requestId }) {
    this.#topDocumentRequests.delete(requestId);
  }

  // Page.navigate's answer: only its failures matter, successes follow as Page events.
  onNavigateAnswer(url, { loaderId, errorText }) {
    if (errorText) this.#reportFailure(loaderId ?? `navigate:${url}`, url, errorText);
  }

  onFrameNavigated({ frame }) {
    if (frame.parentId || frame.id !== this.#topFrameId) return;
    this.#currentUrl = frame.url + (frame.urlFragment ?? '');
    this.#currentStatus = this.#statusByLoader.get(frame.loaderId) ?? 0;
    this.#statusByLoader.clear();
    // Chromium's own error page for a failed navigation is no document of the DLL's: the
    // failure was already reported.
    this.#showingErrorPage = Boolean(frame.unreachableUrl) || frame.url.startsWith('chrome-error:');
    if (!this.#showingErrorPage) this.#emit({ ev: 'contentLoading', url: this.#currentUrl });
  }

  onNavigatedWithinDocument({ frameId, url }) {
    if (frameId === this.#topFrameId) this.#currentUrl = url;
  }

  onDomContentEventFired() {
    if (!this.#showingErrorPage) this.#emit({ ev: 'domContentLoaded' });
  }

  onLoadEventFired() {
    if (this.#showingErrorPage) return;
    this.#emit({ ev: 'navigationCompleted', success: true, status: this.#currentStatus, url: this.#currentUrl });
    this.#onLoaded(this.#currentUrl);
  }

  #reportFailure(key, url, errorText) {
    this.#topDocumentRequests.delete(key);
    if (this.#reportedFailures.has(key)) return;
    this.#reportedFailures.add(key);
    if (this.#reportedFailures.size > 64) this.#reportedFailures.delete(this.#reportedFailures.values().next().value);
    process.stderr.write(`navigation to ${url} failed: ${errorText}\n`);
    this.#emit({ ev: 'navigationCompleted', success: false, status: this.#statusByLoader.get(key) ?? 0, url });
  }
}
