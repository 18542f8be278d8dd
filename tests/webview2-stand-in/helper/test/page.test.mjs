// The page as the DLL sees it, against one real headless Chromium shared by the cases below
// (they run in order and build on the page they leave behind).

import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { FakeDll, HelperProcess, ORIGIN } from './fake-dll.mjs';
import { siteMap } from './site.mjs';

function processAlive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

describe('one page through the helper', { timeout: 150_000 }, () => {
  let helper;
  let dll;

  before(async () => {
    helper = HelperProcess.start();
    dll = await FakeDll.connect(await helper.port());
    dll.site = siteMap();
    dll.respond = (event) => {
      if (event.url.includes('/api/')) return { action: 'continue' };
      if (event.url.endsWith('/refused.html')) return { action: 'fail' };
      if (event.url.endsWith('/hold.html')) return null;
      return dll.serveFromSite(event);
    };
  });

  after(async () => {
    await helper?.stop();
  });

  test('open answers with the browser version, and the DevTools port answers', async () => {
    const opened = await dll.open();
    assert.match(opened.browserVersion, /^\d+\.\d+\.\d+\.\d+$/);
    const [, port] = await helper.line(/^devtools 127\.0\.0\.1:(\d+)$/);
    const version = await (await fetch(`http://127.0.0.1:${port}/json/version`)).json();
    assert.equal(version.Browser, `Chrome/${opened.browserVersion}`);
  });

  test('a top navigation is a request, and its fulfilled page loads in order', async () => {
    const since = dll.mark();
    const completed = await dll.navigate('/index.html');
    const events = dll.events.items.slice(since);
    const request = events.find((event) => event.ev === 'request' && event.url === `${ORIGIN}/index.html`);
    assert.deepEqual(
      { method: request.method, resourceType: request.resourceType, frame: request.frame, navigation: request.navigation },
      { method: 'GET', resourceType: 'Document', frame: 'top', navigation: true },
    );
    assert.ok(request.headers.every(([name, value]) => typeof name === 'string' && typeof value === 'string'));
    const order = events.map((event) => event.ev).filter((ev) => ['contentLoading', 'domContentLoaded', 'navigationCompleted'].includes(ev));
    assert.deepEqual(order, ['contentLoading', 'domContentLoaded', 'navigationCompleted']);
    assert.equal(events.find((event) => event.ev === 'contentLoading').url, `${ORIGIN}/index.html`);
    assert.deepEqual(completed, { ev: 'navigationCompleted', success: true, status: 200, url: `${ORIGIN}/index.html` });
    await helper.line(new RegExp(`^loaded ${ORIGIN}/index\\.html$`));
    assert.equal(await dll.probe('document.querySelector("h1").textContent'), 'index');
    assert.equal(await dll.probe('getComputedStyle(document.querySelector("h1")).color'), 'rgb(1, 2, 3)');
    assert.deepEqual(await dll.probe('[location.origin, isSecureContext]'), [ORIGIN, true]);

    const subresources = {
      [`${ORIGIN}/app.js`]: { resourceType: 'Script', frame: 'top', navigation: false },
      [`${ORIGIN}/style.css`]: { resourceType: 'Stylesheet', frame: 'top', navigation: false },
      [`${ORIGIN}/frame.html`]: { resourceType: 'Document', frame: 'child', navigation: true },
    };
    for (const [url, expected] of Object.entries(subresources)) {
      const seen = events.find((event) => event.ev === 'request' && event.url === url);
      assert.ok(seen, `a request for ${url}`);
      assert.deepEqual({ resourceType: seen.resourceType, frame: seen.frame, navigation: seen.navigation }, expected, url);
    }
  });

  test('a request answered "continue" fails, as nothing is reachable', async () => {
    const since = dll.mark();
    const outcome = await dll.probe(`fetch('${ORIGIN}/api/data').then(() => 'loaded', (error) => 'failed: ' + error.name)`);
    assert.equal(outcome, 'failed: TypeError');
    const request = await dll.next('request', { since, where: (event) => event.url.endsWith('/api/data') });
    assert.deepEqual({ frame: request.frame, navigation: request.navigation }, { frame: 'top', navigation: false });
  });

  test('a failed navigation keeps the current document and its state', async () => {
    await dll.probe('window.marker = 42');
    const completed = await dll.navigate('/refused.html');
    assert.deepEqual(completed, { ev: 'navigationCompleted', success: false, status: 0, url: `${ORIGIN}/refused.html` });
    assert.deepEqual(await dll.probe('[window.marker, location.pathname]'), [42, '/index.html']);
  });

  test('a document request carries its navigation\'s kind: a new document, a reload, a step back or forward', async () => {
    const kindOf = async (start, path) => {
      const since = dll.mark();
      start();
      const request = await dll.next('request', { since, where: (event) => event.navigation && event.frame === 'top' && event.url === ORIGIN + path });
      await dll.next('navigationCompleted', { since });
      return request.kind;
    };
    await dll.navigate('/index.html');
    assert.equal(await kindOf(() => dll.send({ op: 'navigate', url: `${ORIGIN}/second.html` }), '/second.html'), 'newDocument');
    assert.equal(await kindOf(() => dll.send({ op: 'reload' }), '/second.html'), 'reload');
    assert.equal(await kindOf(() => dll.probe('history.back(), 1'), '/index.html'), 'backOrForward', 'back, with no back-forward cache');
    assert.equal(await kindOf(() => dll.probe('history.forward(), 1'), '/second.html'), 'backOrForward');
    assert.equal(await kindOf(() => dll.probe(`location.assign('${ORIGIN}/index.html'), 1`), '/index.html'), 'newDocument');
  });

  test('messages: only from the top document, with its source, and the string when it is one', async () => {
    const since = dll.mark();
    const cases = [
      { value: 'hello', json: '"hello"', string: 'hello' },
      { value: { a: [1, 'two'] }, json: '{"a":[1,"two"]}', string: null },
      { value: 7, json: '7', string: null },
      { value: null, json: 'null', string: null },
    ];
    await dll.probe(`
      frames[0].chrome.webview.postMessage('from-frame-on-demand');
      for (const value of ${JSON.stringify(cases.map((c) => c.value))}) chrome.webview.postMessage(value);
      'sent'`);
    const messages = dll.events.items.slice(since).filter((event) => event.ev === 'message' && !event.json.includes('probeId'));
    assert.deepEqual(
      messages.map(({ json, string }) => ({ json, string })),
      cases.map(({ json, string }) => ({ json, string })),
    );
    assert.ok(messages.every((message) => message.source === `${ORIGIN}/index.html`));
    assert.ok(!dll.events.items.some((event) => event.ev === 'message' && event.json.includes('from-frame')));
    // The first web message is announced once (the start benchmark's mark), however many follow.
    assert.deepEqual(helper.stdout.items.filter((line) => line.startsWith('message')), ['message']);
    const refused = await dll.probe(`[undefined, () => 1, 10n, (() => { const o = {}; o.o = o; return o; })()].map((value) => {
      try { chrome.webview.postMessage(value); return 'sent'; } catch (error) { return error.name; }
    })`);
    assert.deepEqual(refused, ['TypeError', 'TypeError', 'TypeError', 'TypeError']);
  });

  test('the page sees chrome.webview as a fixed object and not the binding behind it', async () => {
    const view = await dll.probe(`(() => {
      const descriptor = Object.getOwnPropertyDescriptor(window.chrome, 'webview');
      const hidden = Object.getOwnPropertyNames(window).filter((name) => name.startsWith('__kelvaro'));
      return {
        writable: descriptor.writable,
        configurable: descriptor.configurable,
        hidden: hidden.map((name) => ({ kind: name.split('_')[2], enumerable: Object.getOwnPropertyDescriptor(window, name).enumerable })),
        enumerableKelvaro: Object.keys(window).filter((name) => name.startsWith('__kelvaro')).length,
      };
    })()`);
    assert.deepEqual(view, { writable: false, configurable: false, hidden: [{ kind: 'kelvaroEntry', enumerable: false }], enumerableKelvaro: 0 });
  });

  test('post reaches listeners as a MessageEvent until removeEventListener', async () => {
    await dll.probe(`window.got = []; window.listener = (event) => event.data?.probe || got.push([event instanceof MessageEvent, event.data]);
      chrome.webview.addEventListener('message', listener)`);
    dll.send({ op: 'post', json: '{"first":[1,2]}' });
    assert.deepEqual(await dll.probe('got'), [[true, { first: [1, 2] }]]);
    await dll.probe(`chrome.webview.removeEventListener('message', listener)`);
    dll.send({ op: 'post', json: '"second"' });
    assert.deepEqual(await dll.probe('[got.length, received.at(-2)]'), [1, 'second']);
  });

  test('document-created scripts run before the page, in frames too, until removed', async () => {
    dll.send({ op: 'addScript', id: 7, source: `window.order = ['added']; window.addedIn = location.pathname;` });
    const added = await dll.next('scriptAdded', { where: (event) => event.id === 7 });
    assert.equal(typeof added.scriptId, 'string');
    await dll.navigate('/index.html');
    assert.deepEqual(await dll.probe('window.order'), ['added', 'inline', 'module']);
    assert.deepEqual(await dll.probe('[frames[0].addedIn, frames[0].order]'), ['/frame.html', ['added', 'frame']]);
    dll.send({ op: 'removeScript', scriptId: added.scriptId });
    await dll.navigate('/index.html');
    assert.deepEqual(await dll.probe('window.order'), ['inline', 'module']);
  });

  test('browserKeys off: the shim cancels the browser\'s keys, here and in later documents; editing keys pass', async () => {
    // [key, modifiers: c(trl), s(hift), a(lt)], as the page's KeyboardEvent names them.
    const browserKeys = [['F5', ''], ['r', 'c'], ['R', 'cs'], ['F5', 'c'], ['ArrowLeft', 'a'], ['ArrowRight', 'a'],
      ['p', 'c'], ['f', 'c'], ['F3', ''], ['F12', ''], ['C', 'cs'], ['I', 'cs'], ['+', 'cs'], ['-', 'c'], ['s', 'c'],
      ['o', 'c'], ['u', 'c'], ['w', 'c'], ['n', 'c'], ['F7', ''], ['F11', ''], ['BrowserBack', '']];
    const editingKeys = [['a', 'c'], ['c', 'c'], ['x', 'c'], ['v', 'c'], ['z', 'c'], ['Z', 'cs'], ['Backspace', ''],
      ['ArrowLeft', ''], ['ArrowLeft', 'c'], ['Home', ''], ['PageDown', ''], ['Tab', ''], ['r', ''], ['F5', 'a']];
    const cancelled = (chords) => dll.probe(`${JSON.stringify(chords)}.map(([key, mods]) => {
      const event = new KeyboardEvent('keydown', { key, ctrlKey: mods.includes('c'), shiftKey: mods.includes('s'),
                                                   altKey: mods.includes('a'), bubbles: true, cancelable: true });
      document.body.dispatchEvent(event);
      return event.defaultPrevented;
    })`);
    const none = (chords) => chords.map(() => false);
    const every = (chords) => chords.map(() => true);
    const settled = async (chords, expected) => {
      for (let i = 0; i < 50; i++) {
        if (JSON.stringify(await cancelled(chords)) === JSON.stringify(expected)) return;
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
    };

    assert.deepEqual(await cancelled(browserKeys), none(browserKeys), 'on by default: nothing is cancelled');
    dll.send({ op: 'browserKeys', enabled: false });
    await settled(browserKeys, every(browserKeys));
    assert.deepEqual(await cancelled(browserKeys), every(browserKeys), 'off: the browser keys are cancelled');
    assert.deepEqual(await cancelled(editingKeys), none(editingKeys), 'off: editing and movement keys pass');
    await dll.navigate('/index.html');
    assert.deepEqual(await cancelled(browserKeys), every(browserKeys), 'off in the next document too');
    assert.deepEqual(await cancelled(editingKeys), none(editingKeys));
    dll.send({ op: 'browserKeys', enabled: true });
    await settled(browserKeys, none(browserKeys));
    assert.deepEqual(await cancelled(browserKeys), none(browserKeys), 'on again');
    await dll.navigate('/index.html');
    assert.deepEqual(await cancelled(browserKeys), none(browserKeys), 'on again in the next document');
  });

  test('zoomControl off: Ctrl with plus, minus, 0 and the wheel are cancelled, here and in later documents', async () => {
    // [what, modifiers]: a key as KeyboardEvent names it, or 'wheel'; c(trl), s(hift), a(lt).
    const zooming = [['+', 'c'], ['+', 'cs'], ['=', 'c'], ['-', 'c'], ['0', 'c'], ['wheel', 'c']];
    const passing = [['wheel', ''], ['+', ''], ['0', ''], ['a', 'c'], ['v', 'c'], ['-', 'ca']];
    const cancelled = (cases) => dll.probe(`${JSON.stringify(cases)}.map(([what, mods]) => {
      const init = { ctrlKey: mods.includes('c'), shiftKey: mods.includes('s'), altKey: mods.includes('a'),
                     bubbles: true, cancelable: true };
      const event = what === 'wheel' ? new WheelEvent('wheel', { ...init, deltaY: -100 })
                                     : new KeyboardEvent('keydown', { ...init, key: what });
      document.body.dispatchEvent(event);
      return event.defaultPrevented;
    })`);
    const all = (cases, value) => cases.map(() => value);
    const settled = async (cases, expected) => {
      for (let i = 0; i < 50; i++) {
        if (JSON.stringify(await cancelled(cases)) === JSON.stringify(expected)) return;
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
    };

    assert.deepEqual(await cancelled(zooming), all(zooming, false), 'on by default: nothing is cancelled');
    dll.send({ op: 'zoomControl', enabled: false });
    await settled(zooming, all(zooming, true));
    assert.deepEqual(await cancelled(zooming), all(zooming, true), 'off: zoom by keys and wheel is cancelled');
    assert.deepEqual(await cancelled(passing), all(passing, false), 'off: the wheel and other keys pass');
    await dll.navigate('/index.html');
    assert.deepEqual(await cancelled(zooming), all(zooming, true), 'off in the next document too');
    dll.send({ op: 'zoomControl', enabled: true });
    await settled(zooming, all(zooming, false));
    assert.deepEqual(await cancelled(zooming), all(zooming, false), 'on again');
    await dll.navigate('/index.html');
    assert.deepEqual(await cancelled(zooming), all(zooming, false), 'on again in the next document');
  });

  test('a post made after the next document committed reaches it and not the old one', async () => {
    // The page's own module listens only once it ran; a document-created script listens first.
    dll.send({ op: 'addScript', id: 8, source: `window.early = []; chrome.webview.addEventListener('message', (event) => early.push(event.data));` });
    const { scriptId } = await dll.next('scriptAdded', { where: (event) => event.id === 8 });
    const since = dll.mark();
    dll.send({ op: 'navigate', url: `${ORIGIN}/second.html` });
    await dll.next('contentLoading', { since, where: (event) => event.url.endsWith('/second.html') });
    dll.send({ op: 'post', json: '"after-commit"' });
    await dll.next('navigationCompleted', { since });
    dll.send({ op: 'removeScript', scriptId });
    const seen = await dll.probe(`[early.filter((data) => typeof data === 'string'), JSON.parse(localStorage.getItem('received:/index.html')).includes('after-commit')]`);
    assert.deepEqual(seen, [['after-commit'], false]);
  });

  test('window.open raises newWindow, and handled:true closes the window', async () => {
    await dll.probe(`window.popup = window.open('${ORIGIN}/popup.html'); 'opened'`);
    const newWindow = await dll.next('newWindow');
    assert.deepEqual({ url: newWindow.url, userInitiated: newWindow.userInitiated }, { url: `${ORIGIN}/popup.html`, userInitiated: false });
    dll.send({ op: 'newWindow', request: newWindow.request, handled: true });
    const closed = await dll.probe(`new Promise((resolve) => {
      let checks = 0;
      const check = () => (popup.closed || ++checks > 100 ? resolve(popup.closed) : setTimeout(check, 50));
      check();
    })`);
    assert.equal(closed, true);
  });

  for (const { scale, width, height, css } of [
    { scale: 1, width: 800, height: 600, css: [800, 600] },
    { scale: 1.5, width: 900, height: 600, css: [600, 400] },
  ]) {
    test(`bounds ${width}x${height} at scale ${scale} gives a ${css.join('x')} CSS viewport`, async () => {
      dll.send({ op: 'bounds', width, height, scale });
      const viewport = await dll.probe(`new Promise((resolve) => {
        const report = () => resolve([innerWidth, innerHeight, devicePixelRatio]);
        if (innerWidth === ${css[0]} && innerHeight === ${css[1]}) report();
        else { addEventListener('resize', report, { once: true }); setTimeout(report, 3000); }
      })`);
      assert.deepEqual(viewport, [...css, scale]);
    });
  }

  test('visible false hides the page and true shows it again', async () => {
    const visibility = (expected) => `new Promise((resolve) => {
      if (document.visibilityState === '${expected}') resolve(document.visibilityState);
      else { document.addEventListener('visibilitychange', () => resolve(document.visibilityState), { once: true }); setTimeout(() => resolve(document.visibilityState), 3000); }
    })`;
    dll.send({ op: 'visible', value: false });
    assert.equal(await dll.probe(visibility('hidden')), 'hidden');
    dll.send({ op: 'visible', value: true });
    assert.equal(await dll.probe(visibility('visible')), 'visible');
  });

  for (const { state, expected } of [
    { state: 'deny', expected: 'denied' },
    { state: 'default', expected: 'denied' },
    { state: 'allow', expected: 'granted' },
  ]) {
    test(`Notification.requestPermission answered "${state}" resolves "${expected}"`, async () => {
      const since = dll.mark();
      const outcome = dll.probe('Notification.requestPermission()');
      const asked = await dll.next('permission', { since });
      assert.deepEqual(
        { kind: asked.kind, url: asked.url, userInitiated: asked.userInitiated },
        { kind: 'notifications', url: `${ORIGIN}/second.html`, userInitiated: false },
      );
      dll.send({ op: 'permission', request: asked.request, state });
      assert.equal(await outcome, expected);
    });
  }

  test('SIGUSR1 crashes the renderer; reload brings the page back', async () => {
    const since = dll.mark();
    helper.child.kill('SIGUSR1');
    assert.deepEqual(await dll.next('processFailed', { since }), { ev: 'processFailed', kind: 'renderExited' });
    dll.send({ op: 'reload' });
    const completed = await dll.next('navigationCompleted', { since });
    assert.equal(completed.success, true);
    assert.equal(await dll.probe('location.pathname'), '/second.html');
  });

  test('closing the connection ends the helper, its Chromium and its profile', async () => {
    const { pid, profileDir } = helper.chromium();
    assert.ok(processAlive(pid));
    dll.close();
    assert.equal(await helper.exited, 0);
    assert.equal(processAlive(pid), false);
    assert.equal(existsSync(profileDir), false);
  });
});
