// The helper's life around the page: bad input, a second connection, failed loads, WebDriver
// attached to our Chromium, and ending on a signal or without Chromium at all.

import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { createServer } from 'node:net';
import { after, before, describe, test } from 'node:test';
import { FakeDll, HelperProcess, ORIGIN } from './fake-dll.mjs';
import { siteMap } from './site.mjs';

const CHROMEDRIVER = process.env.CHROMEDRIVER ?? '/usr/bin/chromedriver';

function processAlive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

function freeLoopbackPort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function webdriver(base, method, path, body) {
  const response = await fetch(base + path, {
    method,
    headers: { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
    signal: AbortSignal.timeout(20_000),
  });
  const { value } = await response.json();
  if (!response.ok) throw new Error(`WebDriver ${method} ${path}: ${JSON.stringify(value)}`);
  return value;
}

async function untilChromedriverAnswers(base, driver) {
  for (let attempt = 0; attempt < 100 && driver.exitCode === null; attempt++) {
    try {
      return await webdriver(base, 'GET', '/status');
    } catch {
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
  throw new Error('chromedriver never answered');
}

describe('a helper driven through its edges', { timeout: 120_000 }, () => {
  let helper;
  let dll;

  before(async () => {
    helper = HelperProcess.start();
    dll = await FakeDll.connect(await helper.port());
    dll.site = siteMap();
    dll.respond = (event) => (event.url.endsWith('/offline.html') ? { action: 'continue' } : dll.serveFromSite(event));
  });

  after(async () => {
    await helper?.stop();
  });

  test('malformed lines and ops before open are reported and ignored', async () => {
    dll.sendRaw('this is not json\n{"no":"op"}\n[1,2]\n{"op":"navigate","url":"http://vexo.localhost/index.html"}\n{"op":"decide","request":99,"action":"continue"}\n');
    const opened = await dll.open();
    assert.ok(opened.browserVersion);
    for (const report of ['malformed line ignored', 'line without an "op" ignored', 'navigate without an open page ignored', 'decide without an open page ignored']) {
      assert.ok(helper.stderr.includes(report), `stderr tells: ${report}`);
    }
    assert.ok(!dll.events.items.some((event) => event.ev === 'request'));
  });

  test('a second connection is closed at once while the first one lives', async () => {
    const intruder = await FakeDll.connect(await helper.port());
    await new Promise((resolve) => intruder.socket.once('close', resolve));
    const completed = await dll.navigate('/index.html');
    assert.equal(completed.success, true);
  });

  test('a top navigation answered "continue" fails without showing an error document', async () => {
    const since = dll.mark();
    const completed = await dll.navigate('/offline.html');
    assert.deepEqual(completed, { ev: 'navigationCompleted', success: false, status: 0, url: `${ORIGIN}/offline.html` });
    // The next navigation's events are the first ones after the failure.
    await dll.navigate('/second.html');
    const lifecycle = dll.events.items
      .slice(since)
      .filter((event) => ['contentLoading', 'navigationCompleted'].includes(event.ev))
      .map((event) => [event.ev, event.url, event.success]);
    assert.deepEqual(lifecycle, [
      ['navigationCompleted', `${ORIGIN}/offline.html`, false],
      ['contentLoading', `${ORIGIN}/second.html`, undefined],
      ['navigationCompleted', `${ORIGIN}/second.html`, true],
    ]);
  });

  test('WebDriver attached to the DevTools port drives our page through our interception', async () => {
    const [, devtoolsPort] = await helper.line(/^devtools 127\.0\.0\.1:(\d+)$/);
    const driverPort = await freeLoopbackPort();
    const driver = spawn(CHROMEDRIVER, [`--port=${driverPort}`], { stdio: 'ignore' });
    const base = `http://127.0.0.1:${driverPort}`;
    try {
      await untilChromedriverAnswers(base, driver);
      const { sessionId } = await webdriver(base, 'POST', '/session', {
        capabilities: { alwaysMatch: { 'goog:chromeOptions': { debuggerAddress: `127.0.0.1:${devtoolsPort}` } } },
      });
      assert.equal(await webdriver(base, 'GET', `/session/${sessionId}/url`), `${ORIGIN}/second.html`);
      assert.equal((await webdriver(base, 'GET', `/session/${sessionId}/window/handles`)).length, 1);
      const since = dll.mark();
      await webdriver(base, 'POST', `/session/${sessionId}/url`, { url: `${ORIGIN}/index.html` });
      const request = await dll.next('request', { since, where: (event) => event.url === `${ORIGIN}/index.html` });
      assert.equal(request.frame, 'top');
      assert.equal(await webdriver(base, 'POST', `/session/${sessionId}/execute/sync`, { script: 'return document.title', args: [] }), 'index');
      await webdriver(base, 'DELETE', `/session/${sessionId}`);
      assert.equal(await dll.probe('document.title'), 'index');
    } finally {
      driver.kill('SIGTERM');
    }
  });

  test('SIGTERM ends the helper, its Chromium and its profile', async () => {
    const { pid, profileDir } = helper.chromium();
    helper.child.kill('SIGTERM');
    assert.equal(await helper.exited, 0);
    assert.equal(processAlive(pid), false);
    assert.equal(existsSync(profileDir), false);
  });
});

test('without a usable Chromium, open answers with an error and the helper stays up', { timeout: 60_000 }, async () => {
  const helper = HelperProcess.start(['--headless', '--chromium', '/nonexistent/chromium']);
  try {
    const dll = await FakeDll.connect(await helper.port());
    dll.send({ op: 'open' });
    const opened = await dll.next('opened');
    assert.equal(typeof opened.error, 'string');
    dll.close();
    assert.equal(await helper.exited, 0);
  } finally {
    await helper.stop();
  }
});

test('an environment let go of is gone by the time the helper has ended its side: the next one is served', { timeout: 60_000 }, async () => {
  const helper = HelperProcess.start();
  try {
    const port = await helper.port();
    for (let environment = 0; environment < 5; environment++) {
      const pageless = await FakeDll.connect(port);
      await pageless.letGo();
    }
    const dll = await FakeDll.connect(port);
    dll.send({ op: 'open' });
    const opened = await dll.next('opened');
    assert.ok(opened.browserVersion, `opened: ${JSON.stringify(opened)}`);
    assert.ok(!helper.stderr.includes('a second connection was refused'), helper.stderr);
    dll.close();
    assert.equal(await helper.exited, 0);
  } finally {
    await helper.stop();
  }
});

test('an unknown argument is refused with a usage line', async () => {
  const helper = HelperProcess.start(['--bogus']);
  assert.equal(await helper.exited, 2);
  assert.match(helper.stderr, /unknown argument "--bogus"[\s\S]*usage:/);
});
