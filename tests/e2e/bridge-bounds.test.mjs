// What the bridge and the URL opener take from a hostile page, in the real window: names with a
// NUL or an unpaired surrogate are refused whole, a 50 MB name is refused while the window keeps
// answering, addresses that hide or smuggle something are refused, and links open only through
// the opener's checks. The default handlers of http, https and mailto are replaced by a recorder,
// so nothing really opens.
import assert from 'node:assert/strict';
import { rm } from 'node:fs/promises';
import { after, before, describe, test } from 'node:test';

import { AppSession, sleep, waitFor } from './lib/app.mjs';
import { installRecorder } from './lib/recorder.mjs';

// Only catches a window that hangs; the figures themselves are reported, not asserted.
const HANG_BOUND_MS = 5000;
// WebKit copies a raw message to the window's process before the bridge sees it, which takes
// seconds for 50 MB on a loaded machine; only a window that never answers fails this.
const RAW_MESSAGE_HANG_BOUND_MS = 60_000;

describe('bounded bridge input and strict addresses', () => {
  let app;
  let recorder;

  before(async () => {
    assert.ok(process.env.VEXO_E2E_DRIVER, 'run the tests through tests/e2e/run');
    recorder = await installRecorder({ schemes: ['http', 'https', 'mailto'] });
    app = await AppSession.start({ env: recorder.env });
  });

  after(async () => {
    if (app) await app.close().catch(() => {});
    if (recorder) await rm(recorder.folder, { recursive: true, force: true });
  });

  // Runs `action` and returns what the recorder was asked to open meanwhile. A launched handler
  // writes within moments; a wrong one gets a second to show up.
  async function openedDuring(action, { expectSome = false } = {}) {
    const before = (await recorder.opened()).length;
    await action();
    if (expectSome) {
      await waitFor(async () => (await recorder.opened()).length > before);
    } else {
      await sleep(1000);
    }
    return (await recorder.opened()).slice(before);
  }

  test('a name holding a NUL or an unpaired surrogate is refused, not cut', async () => {
    const opened = await openedDuring(async () => {
      for (const [name, refusal] of [
        ['opener.open_url\u0000x', 'the command name contains a NUL character'],
        ['app.name\u0000junk', 'the command name contains a NUL character'],
        ['app.name\ud800', 'the command name contains an unpaired surrogate'],
        ['\udc00app.name', 'the command name contains an unpaired surrogate'],
      ]) {
        assert.deepEqual(
          await app.invoke(name, { url: 'https://example.com/cut.pdf' }),
          { err: `call refused: ${refusal}` },
          JSON.stringify(name),
        );
      }
    });
    assert.deepEqual(opened, []);
    // The same names whole still answer as before.
    assert.deepEqual(await app.invoke('app.name'), { ok: 'Kelvaro' });
    assert.deepEqual(await app.invoke('app.name\u0001junk'), {
      err: 'Command app.name\u0001junk not found',
    });
  });

  test('an address with an unpaired surrogate is refused and nothing opens', async () => {
    // The bridge script's JSON text escapes it; the JSON reader then refuses the escape.
    let answer;
    const opened = await openedDuring(async () => {
      answer = await app.invoke('opener.open_url', { url: 'https://example.com/\ud800' });
    });
    assert.match(answer.err, /^invalid args `url` for command `opener.open_url`: /);
    assert.deepEqual(opened, []);
  });

  test('a 50 MB name is refused and the window keeps answering', async (t) => {
    const measured = await app.executeAsync(`
      const done = arguments[arguments.length - 1];
      const bridge = window.__VEXO__;
      const settle = (call) => call.then((ok) => ({ ok }), (err) => ({ err }));
      const name = 'x'.repeat(5e7);
      const started = performance.now();
      const huge = settle(bridge.invoke(name));
      const probe = settle(bridge.invoke('app.name')).then((r) => [r, performance.now() - started]);
      Promise.all([huge, probe]).then(([refused, [answer, probeMs]]) =>
        done({ refused, answer, probeMs }));`);
    t.diagnostic(`probe call beside a 50 MB name: ${measured.probeMs.toFixed(1)} ms`);
    assert.deepEqual(measured.refused, {
      err: 'call refused: the command name is longer than 4096 bytes',
    });
    assert.deepEqual(measured.answer, { ok: 'Kelvaro' });
    assert.ok(measured.probeMs < HANG_BOUND_MS, `the window hung for ${measured.probeMs} ms`);
  });

  test('a 50 MB message posted past the bridge script is refused unread', async (t) => {
    // A page that skips the bridge script cannot hold the key; its message is turned away
    // without the oversized member being converted or copied by the bridge. What WebKit itself
    // spends carrying the message to the window's process is reported beside it.
    const measured = await app.executeAsync(`
      const done = arguments[arguments.length - 1];
      const handler = window.webkit.messageHandlers.vexo;
      const key = 'k'.repeat(5e7);
      const started = performance.now();
      const huge = handler.postMessage({ key, command: 'app.name', args: '{}' });
      const postMs = performance.now() - started;
      const probe = window.__VEXO__.invoke('app.name').then((ok) =>
        [ok, performance.now() - started]);
      Promise.all([huge, probe]).then(([refused, [answer, probeMs]]) =>
        done({ refused, answer, postMs, probeMs }));`);
    t.diagnostic(
      `probe call beside a 50 MB raw message: ${measured.probeMs.toFixed(1)} ms ` +
        `(of which ${measured.postMs.toFixed(1)} ms in the page's postMessage)`,
    );
    assert.deepEqual(JSON.parse(measured.refused), {
      err: 'call refused: it does not carry the bridge key',
    });
    assert.equal(measured.answer, 'Kelvaro');
    assert.ok(measured.probeMs < RAW_MESSAGE_HANG_BOUND_MS, `the window hung for ${measured.probeMs} ms`);
  });

  test('refusals echo at most 256 bytes of what the page sent', async () => {
    const name = 'n'.repeat(3000);
    assert.deepEqual(await app.invoke(name), {
      err: `Command ${'n'.repeat(256)}\u2026 not found`,
    });
    const url = `file:///${'u'.repeat(5000)}`;
    assert.deepEqual(await app.invoke('opener.open_url', { url }), {
      err: `Not allowed to open url ${url.slice(0, 256)}\u2026`,
    });
  });

  test('oversized opener arguments are refused before they are decoded', async () => {
    const opened = await openedDuring(async () => {
      assert.deepEqual(
        await app.invoke('opener.open_url', { url: `https://example.com/${'a'.repeat(100_000)}` }),
        {
          err:
            'invalid args `url` for command `opener.open_url`: the arguments are longer than ' +
            '65536 bytes',
        },
      );
      assert.deepEqual(
        await app.invoke('opener.open_url', { url: `https://example.com/${'a'.repeat(5e7)}` }),
        { err: 'call refused: the argument text is longer than 262144 bytes' },
      );
      const long = `https://example.com/${'a'.repeat(9000)}`;
      assert.deepEqual(await app.invoke('opener.open_url', { url: long }), {
        err: `Not allowed to open url ${long.slice(0, 256)}\u2026`,
      });
    });
    assert.deepEqual(opened, []);
  });

  test('addresses that hide or smuggle something are refused and nothing opens', async () => {
    const opened = await openedDuring(async () => {
      for (const url of [
        'https://',
        'https://example.com/a\r\nb',
        'https://example.com/a\tb',
        'https://example.com/a b',
        'https://example.com/fdp.\u202eexe',
        'https://example.invalid@file:///etc/passwd',
        'mailto:x@y?attach=file:///etc/passwd',
        'mailto:x@y?subject=plan&Attach=/etc/passwd',
      ]) {
        assert.deepEqual(
          await app.invoke('opener.open_url', { url }),
          { err: `Not allowed to open url ${url}` },
          JSON.stringify(url),
        );
      }
    });
    assert.deepEqual(opened, []);
  });

  test('an address in scope opens as parsed and written out again', async () => {
    const opened = await openedDuring(
      async () => {
        assert.deepEqual(
          await app.invoke('opener.open_url', { url: 'https://b\u00fccher.example/a/../plan.pdf' }),
          { ok: null },
        );
      },
      { expectSome: true },
    );
    assert.deepEqual(opened, ['https://xn--bcher-kva.example/plan.pdf']);
  });

  // Clicks, as a user's click lands, on a link built by the page; reports whether the
  // interceptor cancelled it.
  function clickLink(markup) {
    return app.execute(
      `const holder = document.createElement('div');
       holder.innerHTML = arguments[0];
       document.body.append(holder);
       const link = holder.querySelector('[data-click]');
       let prevented = null;
       const watch = (event) => { prevented = event.defaultPrevented; };
       document.addEventListener('click', watch);
       link.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true }));
       document.removeEventListener('click', watch);
       holder.remove();
       return prevented;`,
      markup,
    );
  }

  test('target _blank in any letter case and image-map areas open through the opener', async () => {
    for (const [markup, address] of [
      ['<a data-click href="https://example.com/upper.pdf" target="_BLANK">x</a>',
       'https://example.com/upper.pdf'],
      ['<a data-click href="https://example.com/mixed.pdf" target="_Blank">x</a>',
       'https://example.com/mixed.pdf'],
      ['<map name="m"><area data-click shape="rect" coords="0,0,10,10" ' +
         'href="https://example.com/area.pdf" target="_blank"></map>',
       'https://example.com/area.pdf'],
      ['<a data-click href="mailto:site@example.com?subject=Plan" target="_blank">x</a>',
       'mailto:site@example.com?subject=Plan'],
    ]) {
      let prevented;
      const opened = await openedDuring(
        async () => {
          prevented = await clickLink(markup);
        },
        { expectSome: true },
      );
      assert.equal(prevented, true, markup);
      assert.deepEqual(opened, [address], markup);
    }
  });

  test('a mail link that would attach a file never reaches the mail program', async () => {
    let prevented;
    const opened = await openedDuring(async () => {
      prevented = await clickLink(
        '<a data-click href="mailto:x@example.com?attach=/etc/passwd" target="_blank">x</a>',
      );
    });
    // Taken over by the interceptor, then refused by the opener's checks.
    assert.equal(prevented, true);
    assert.deepEqual(opened, []);
    assert.deepEqual(await app.execute('return [location.origin, location.pathname]'), [
      'vexo://localhost',
      '/index.html',
    ]);
  });
});
