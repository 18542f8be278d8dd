// What the page may reach of the shell: the URL opener within its scope, readings of the window,
// and nothing that changes it. The desktop's default browser is replaced by a recorder that
// appends every address it is asked to open to a file, so nothing really opens.
import assert from 'node:assert/strict';
import { chmod, mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { AppSession, sleep, waitFor } from './lib/app.mjs';
import { WebDriver } from './lib/webdriver.mjs';

// A handler for http and https, made the default through mimeapps.list. GIO reads the handler
// folders from XDG_DATA_DIRS (the system's own must stay in the list) and the defaults from
// XDG_CONFIG_HOME.
async function installRecorder() {
  const folder = await mkdtemp(path.join(os.tmpdir(), 'vexo-opener-'));
  const record = path.join(folder, 'opened');
  const script = path.join(folder, 'record-url');
  await mkdir(path.join(folder, 'applications'));
  await writeFile(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${record}'\n`);
  await chmod(script, 0o700);
  await writeFile(
    path.join(folder, 'applications', 'vexo-recorder.desktop'),
    '[Desktop Entry]\nType=Application\nName=Recorder\nNoDisplay=true\n' +
      `Exec=${script} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n`,
  );
  await writeFile(
    path.join(folder, 'mimeapps.list'),
    '[Default Applications]\n' +
      'x-scheme-handler/http=vexo-recorder.desktop\n' +
      'x-scheme-handler/https=vexo-recorder.desktop\n',
  );
  const systemDirs = process.env.XDG_DATA_DIRS || '/usr/local/share:/usr/share';
  return {
    folder,
    env: { XDG_DATA_DIRS: `${folder}:${systemDirs}`, XDG_CONFIG_HOME: folder },
    async opened() {
      try {
        return (await readFile(record, 'utf8')).split('\n').filter(Boolean);
      } catch {
        return [];
      }
    },
  };
}

// The driver starts the application with its own environment; `env` puts the recorder's
// variables in front of the executable for this session only.
async function startWithEnvironment(env) {
  const driver = new WebDriver(process.env.VEXO_E2E_DRIVER);
  const assignments = Object.entries(env).map(([name, value]) => `${name}=${value}`);
  const session = await driver.newSession({
    'webkitgtk:browserOptions': {
      binary: '/usr/bin/env',
      args: [...assignments, process.env.VEXO_E2E_APP],
    },
  });
  await session.setTimeouts({ script: 30_000 });
  const app = new AppSession(session);
  await waitFor(async () => (await app.execute('return document.readyState')) === 'complete');
  return app;
}

describe('page permissions and the URL opener', () => {
  let app;
  let recorder;

  before(async () => {
    assert.ok(process.env.VEXO_E2E_DRIVER, 'run the tests through tests/e2e/run');
    recorder = await installRecorder();
    app = await startWithEnvironment(recorder.env);
  });

  after(async () => {
    if (app) await app.close().catch(() => {});
    if (recorder) await rm(recorder.folder, { recursive: true, force: true });
  });

  // Each check starts from what has been recorded so far and waits for one more address.
  async function expectOpened(address) {
    const before = (await recorder.opened()).length;
    return async () => {
      const opened = await waitFor(async () => {
        const lines = await recorder.opened();
        return lines.length > before ? lines : null;
      });
      assert.ok(opened, `nothing was opened; expected ${address}`);
      assert.deepEqual(opened.slice(before), [address]);
    };
  }

  test('an absolute https address goes to the default browser', async () => {
    const address = 'https://example.com/files/plan-0001.pdf';
    const check = await expectOpened(address);
    assert.deepEqual(await app.invoke('opener.open_url', { url: address }), { ok: null });
    await check();
  });

  test('addresses outside the scope are refused and nothing opens', async () => {
    const count = (await recorder.opened()).length;
    for (const url of [
      'file:///etc/passwd',
      'javascript:alert(1)',
      'data:text/html,<b>x</b>',
      'ftp://example.com/plan.pdf',
      'HTTPS://example.com/plan.pdf',
    ]) {
      assert.deepEqual(await app.invoke('opener.open_url', { url }), {
        err: `Not allowed to open url ${url}`,
      });
    }
    // A launched handler writes within moments; give a wrong one the chance to show up.
    await sleep(1000);
    assert.equal((await recorder.opened()).length, count);
  });

  test('changing the window is refused by the permissions', async () => {
    for (const [command, args] of [
      ['window.set_title', { title: 'changed' }],
      ['window.set_size', { width: 400, height: 300 }],
      ['window.close', {}],
      ['webview.create', {}],
      ['opener.open_path', { path: '/etc/passwd' }],
    ]) {
      assert.deepEqual(await app.invoke(command, args), {
        err: `Command ${command} not allowed by ACL`,
      });
    }
    assert.equal(await app.windowName(), 'Kelvaro');
  });

  test('reading the window succeeds', async () => {
    assert.deepEqual(await app.invoke('window.inner_size'), {
      ok: { width: 1180, height: 780 },
    });
    assert.deepEqual(await app.invoke('window.title'), { ok: 'Kelvaro' });
    assert.deepEqual(await app.invoke('app.identifier'), { ok: 'com.traskel.vexo' });
  });

  test('a link that would open a new window goes to the default browser', async () => {
    const address = 'https://example.com/linked.pdf';
    const check = await expectOpened(address);
    // A click on an element inside the link, as a user's click would land. The interceptor
    // cancels it, so the web view never sees a new-window request.
    const prevented = await app.execute(`
      const link = document.createElement('a');
      link.href = arguments[0];
      link.target = '_blank';
      link.innerHTML = '<span>plan</span>';
      document.body.append(link);
      let prevented = null;
      const watch = (event) => { prevented = event.defaultPrevented; };
      document.addEventListener('click', watch);
      link.firstChild.click();
      document.removeEventListener('click', watch);
      link.remove();
      return prevented;`, address);
    assert.equal(prevented, true);
    await check();
    assert.deepEqual(await app.execute('return [location.origin, location.pathname]'), [
      'vexo://localhost',
      '/index.html',
    ]);
  });

  test('a Ctrl-click on a plain link goes to the default browser too', async () => {
    const address = 'http://example.com/ctrl.pdf';
    const check = await expectOpened(address);
    const notCancelled = await app.execute(`
      const link = document.createElement('a');
      link.href = arguments[0];
      document.body.append(link);
      const click = new MouseEvent('click', { bubbles: true, cancelable: true, ctrlKey: true });
      const notCancelled = link.dispatchEvent(click);
      link.remove();
      return notCancelled;`, address);
    assert.equal(notCancelled, false);
    await check();
  });

  test('a plain click on a link to another site is left alone', async () => {
    const notCancelled = await app.execute(`
      const link = document.createElement('a');
      link.href = 'https://example.com/same-window';
      link.addEventListener('click', (event) => event.preventDefault());
      document.body.append(link);
      let seen = null;
      window.addEventListener('click', (event) => { seen = event.defaultPrevented; },
                              { capture: true, once: true });
      link.click();
      link.remove();
      return seen;`);
    // Not taken over by the interceptor (the page's own handler cancels it afterwards).
    assert.equal(notCancelled, false);
  });
});
