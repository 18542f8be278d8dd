// A small W3C WebDriver client over fetch: just what the tests of the window need.

const REQUEST_TIMEOUT_MS = 60_000;
const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf';

export class WebDriverError extends Error {
  constructor(method, path, status, value) {
    super(`${method} ${path} -> ${status}: ${value?.error ?? ''} ${value?.message ?? ''}`.trim());
    this.status = status;
    this.value = value;
  }
}

export class WebDriver {
  constructor(baseUrl) {
    this.baseUrl = baseUrl.replace(/\/$/, '');
  }

  async request(method, path, body) {
    const response = await fetch(this.baseUrl + path, {
      method,
      headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(REQUEST_TIMEOUT_MS),
    });
    const text = await response.text();
    let value;
    try {
      value = JSON.parse(text).value;
    } catch {
      value = { error: 'not json', message: text.slice(0, 200) };
    }
    if (!response.ok) throw new WebDriverError(method, path, response.status, value);
    return value;
  }

  async newSession(capabilities) {
    const value = await this.request('POST', '/session', {
      capabilities: { alwaysMatch: capabilities },
    });
    return new Session(this, value.sessionId, value.capabilities);
  }
}

export class Session {
  constructor(driver, id, capabilities) {
    this.driver = driver;
    this.id = id;
    this.capabilities = capabilities;
  }

  command(method, path, body) {
    return this.driver.request(method, `/session/${this.id}${path}`, body);
  }

  title() {
    return this.command('GET', '/title');
  }

  url() {
    return this.command('GET', '/url');
  }

  // Runs `script` (a function body) in the page and returns its result.
  execute(script, ...args) {
    return this.command('POST', '/execute/sync', { script, args });
  }

  // Runs `script` in the page; it reports by calling arguments[arguments.length - 1].
  executeAsync(script, ...args) {
    return this.command('POST', '/execute/async', { script, args });
  }

  // The first element matching the selector (CSS, or XPath when it starts with "/"), as a
  // WebDriver element id.
  async findElement(selector) {
    const using = selector.startsWith('/') ? 'xpath' : 'css selector';
    const value = await this.command('POST', '/element', { using, value: selector });
    return value[ELEMENT_KEY];
  }

  // The element's box in CSS pixels of the viewport: {x, y, width, height}.
  rectOf(element) {
    return this.command('GET', `/element/${element}/rect`);
  }

  clear(element) {
    return this.command('POST', `/element/${element}/clear`, {});
  }

  // Clicks the element as a user would (scrolled into view, at its centre).
  click(element) {
    return this.command('POST', `/element/${element}/click`, {});
  }

  // Types `text` into the element as key strokes.
  sendKeys(element, text) {
    return this.command('POST', `/element/${element}/value`, { text });
  }

  setTimeouts(timeouts) {
    return this.command('POST', '/timeouts', timeouts);
  }

  delete() {
    return this.driver.request('DELETE', `/session/${this.id}`);
  }
}
