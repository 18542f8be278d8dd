// The real window: size and limits, the embedded page, the bridge through to the plan service.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { AppSession, kelvaroWindowExists, sleep, waitFor } from './lib/app.mjs';
import { ORIGIN, RAW_POST, onWindows, skipOn } from './lib/backend.mjs';

describe('the Kelvaro window', () => {
  let app;

  before(async () => {
    app = await AppSession.start();
  });

  after(async () => {
    if (app) await app.close().catch(() => {});
  });

  test('opens titled Kelvaro at 1180 x 780 with the page from the private origin', async () => {
    assert.equal(await app.windowName(), 'Kelvaro');
    assert.deepEqual(await app.innerSize(), [1180, 780]);
    const location = await app.execute('return [location.origin, location.pathname]');
    assert.deepEqual(location, [ORIGIN, '/index.html']);
    await app.screenshot('main-window');
  });

  test('loads the script, the style sheet and the icon of the page', async () => {
    const loaded = await app.executeAsync(`
      const done = arguments[arguments.length - 1];
      const script = document.querySelector('script[type="module"][src]');
      const style = document.querySelector('link[rel="stylesheet"]');
      const icon = document.querySelector('link[rel~="icon"]');
      const head = async (url) => {
        const r = await fetch(url);
        const h = Object.fromEntries(r.headers.entries());
        return { status: r.status, type: h['content-type'], acao: h['access-control-allow-origin'],
                 csp: h['content-security-policy'] ?? null, size: (await r.arrayBuffer()).byteLength };
      };
      Promise.all([script.src, style.href, icon.href].map(head)).then((files) => done({
        urls: [script.src, style.href, icon.href],
        files,
        rules: [...document.styleSheets].reduce((n, s) => n + s.cssRules.length, 0),
        rendered: document.body.innerText.trim().length,
      }), (e) => done({ error: String(e) }));`);
    assert.equal(loaded.error, undefined);
    for (const url of loaded.urls) assert.ok(url.startsWith(`${ORIGIN}/`), url);
    const types = ['text/javascript', 'text/css', 'image/svg+xml'];
    loaded.files.forEach((file, i) => {
      assert.equal(file.status, 200, loaded.urls[i]);
      assert.equal(file.type, types[i], loaded.urls[i]);
      assert.equal(file.acao, ORIGIN);
      assert.equal(file.csp, null);
      assert.ok(file.size > 0);
    });
    assert.ok(loaded.rules > 0, 'the style sheet applies');
    assert.ok(loaded.rendered > 0, 'the script rendered the page');
  });

  test('unknown paths are answered with the document', async () => {
    const answer = await app.executeAsync(`
      const done = arguments[arguments.length - 1];
      fetch('/settings?x=1#top').then(async (r) => done({ status: r.status,
        type: r.headers.get('content-type'), html: (await r.text()).includes('<html') }));`);
    assert.deepEqual(answer, { status: 200, type: 'text/html', html: true });
  });

  test('fetch_version goes through the bridge and the network to the service', async () => {
    assert.deepEqual(await app.invoke('fetch_version'), { ok: { latest: '1.2.0', notes: 'e2e' } });
  });

  test('fetch_options keeps object keys in ascending order', async () => {
    const answer = await app.invoke('fetch_options', { extra: true });
    assert.deepEqual(Object.keys(answer.ok), ['a', 'b']);
  });

  test('unknown commands and missing arguments reject with the plain text', async () => {
    assert.deepEqual(await app.invoke('nope'), { err: 'Command nope not found' });
    assert.deepEqual(await app.invoke('Fetch_version'), { err: 'Command Fetch_version not found' });
    assert.deepEqual(await app.invoke('fetch_version '), { err: 'Command fetch_version  not found' });
    assert.deepEqual(await app.invoke('generate_plan'), {
      err: 'invalid args `payload` for command `generate_plan`: command generate_plan missing required key payload',
    });
    const bytes = await app.executeAsync(`
      const done = arguments[arguments.length - 1];
      window.__VEXO__.invoke('generate_plan', new Uint8Array([1, 2])).then(
        (ok) => done({ ok }), (err) => done({ err }));`);
    assert.deepEqual(bytes, {
      err: 'invalid args `payload` for command `generate_plan`: command generate_plan expected a value for key payload but the IPC call used a bytes payload',
    });
  });

  test('calls without the bridge key are refused', async () => {
    const answers = await app.executeAsync(`
      const done = arguments[arguments.length - 1];
      ${RAW_POST}
      const replies = [];
      window.chrome?.webview?.addEventListener('message', (event) => replies.push(event.data));
      Promise.all([
        post({ key: 'guess', command: 'fetch_version', args: '{}' }),
        post({ command: 'fetch_version', args: '{}' }),
        post('fetch_version'),
        post('1 j13 fetch_version{}'),
      ]).then((answers) => setTimeout(() => done({ answers, replies }), 1000));`);
    if (onWindows) {
      // A web message without the key is not even read: no reply reaches the page.
      assert.deepEqual(answers.replies, []);
    } else {
      for (const answer of answers.answers) {
        assert.deepEqual(JSON.parse(answer), {
          err: 'call refused: it does not carry the bridge key',
        });
      }
    }
    // The bridge object cannot be replaced by the page.
    const replaced = await app.execute(`
      try { window.__VEXO__ = { invoke: () => 'fake' }; } catch (e) {}
      try { window.__VEXO__.invoke = () => 'fake'; } catch (e) {}
      return window.__VEXO__.invoke('nope') instanceof Promise;`);
    assert.equal(replaced, true);
  });

  test('setters the page puts on Object.prototype never see the bridge key', async () => {
    const seen = await app.executeAsync(`
      const done = arguments[arguments.length - 1];
      const names = ['args', 'bytes', 'command', 'key'];
      const seen = [];
      const hasOwn = Object.prototype.hasOwnProperty;
      for (const name of names) {
        Object.defineProperty(Object.prototype, name, {
          configurable: true,
          get() { return undefined; },
          set(value) {
            seen.push({ name, key: this && this.key, keys: Object.keys(this ?? {}) });
            Object.defineProperty(this, name, { value, writable: true, enumerable: true,
                                                configurable: true });
          },
        });
      }
      const restore = () => { for (const name of names) delete Object.prototype[name]; };
      Promise.all([
        window.__VEXO__.invoke('fetch_version', { extra: 1 }),
        window.__VEXO__.invoke('generate_plan', new Uint8Array([1, 2])).catch((e) => e),
        window.__VEXO__.invoke('nope').catch((e) => e),
      ]).then((answers) => { restore(); done({ seen, answers }); },
              (error) => { restore(); done({ seen, error: String(error) }); });`);
    assert.equal(seen.error, undefined);
    assert.deepEqual(seen.seen, [], 'no page setter ran for the bridge message');
    assert.deepEqual(seen.answers[0], { latest: '1.2.0', notes: 'e2e' });
    assert.match(seen.answers[1], /used a bytes payload$/);
    assert.equal(seen.answers[2], 'Command nope not found');
  });

  test('navigation away from the private origin is refused', async () => {
    await app.execute(`location.href = 'https://127.0.0.1:9/elsewhere'; return null;`);
    await sleep(1000);
    assert.equal(await app.execute('return location.origin'), ORIGIN);
    const opened = await app.execute(`const w = window.open('https://127.0.0.1:9/');
      return w === null ? 'null' : 'a window object';`);
    // WebView2 hands the page a window object even when the app handles the request without a
    // new window; nothing opens either way.
    assert.equal(opened, onWindows ? 'a window object' : 'null');
    assert.equal(await app.execute('return location.origin'), ORIGIN);
  });

  test('a minimised window hides the page instead of shrinking it', async () => {
    const id = await app.windowId();
    await app.minimize();
    const hidden = await waitFor(async () => (await app.execute('return document.visibilityState')) === 'hidden',
                                 { timeoutMs: 5000 });
    assert.equal(hidden, true, 'the page is hidden while the window is minimised');
    assert.notDeepEqual(await app.innerSize(), [0, 0]);
    await app.activate(id);
    const shown = await waitFor(async () => (await app.execute('return document.visibilityState')) === 'visible',
                                { timeoutMs: 5000 });
    assert.equal(shown, true, 'the page is visible again once restored');
    assert.deepEqual(await app.innerSize(), [1180, 780]);
    assert.equal(await app.windowId(), id);
  });

    test('resizing from outside stops at 940 x 640 and grows freely above', async () => {
    await app.resizeWindow(600, 400);
    const small = await waitFor(async () => {
      const size = await app.innerSize();
      return size[0] !== 1180 || size[1] !== 780 ? size : null;
    }, { timeoutMs: 5000 });
    assert.deepEqual(small ?? (await app.innerSize()), [940, 640]);
    await app.resizeWindow(1300, 900);
    const large = await waitFor(async () => {
      const size = await app.innerSize();
      return size[0] === 1300 && size[1] === 900 ? size : null;
    }, { timeoutMs: 5000 });
    assert.deepEqual(large, [1300, 900]);
    await app.screenshot('resized-window');
  });

  test('ending the session closes the window', skipOn('windows', 'the WebKit automation session owns the window there; chromedriver attaches to the stand-in\'s browser instead'), async () => {
    await app.close();
    app = undefined;
    const gone = await waitFor(async () => !(await kelvaroWindowExists()), { timeoutMs: 10_000 });
    assert.equal(gone, true);
  });
});
