// What the page may reach of the shell: the URL opener within its scope, readings of the window,
// and nothing that changes it. The desktop's default browser is replaced by a recorder that
// appends every address it is asked to open to a file, so nothing really opens.
import assert from 'node:assert/strict';
import { rm } from 'node:fs/promises';
import { after, before, describe, test } from 'node:test';

import { AppSession, sleep, waitFor } from './lib/app.mjs';
import { ORIGIN } from './lib/backend.mjs';
import { installRecorder } from './lib/recorder.mjs';

describe('page permissions and the URL opener', () => {
  let app;
  let recorder;

  before(async () => {
    assert.ok(process.env.VEXO_E2E_DRIVER, 'run the tests through tests/e2e/run');
    recorder = await installRecorder();
    app = await AppSession.start({ env: recorder.env });
  });

  after(async () => {
    if (app) {
      await app.close().catch(() => {});
    }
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
      ORIGIN,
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
