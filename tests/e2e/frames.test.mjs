// What a frame inside the page gets of the bridge (nothing: the bridge script runs in the top
// document only, and the native side answers the top document alone), and revealing a file
// through the shell.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { AppSession } from './lib/app.mjs';
import { ORIGIN, onWindows, skipOn } from './lib/backend.mjs';

describe('frames and the shell', () => {
  let app;

  before(async () => {
    app = await AppSession.start();
  });

  after(async () => {
    if (app) await app.close().catch(() => {});
  });

  test('frames of the page get nothing of the bridge', async () => {
    const seen = await app.executeAsync(`
      const done = arguments[arguments.length - 1];
      const frames = [['same origin', '/index.html?frame=1'], ['inline', null]];
      const results = [];
      const next = (i) => {
        if (i === frames.length) { done(results); return; }
        const [name, src] = frames[i];
        const frame = document.createElement('iframe');
        if (src) frame.src = src; else frame.srcdoc = '<p>frame</p>';
        // A frame the navigation lock stops never loads; it gets nothing either.
        let looked = false;
        const look = () => {
          if (looked) return;
          looked = true;
          const w = frame.contentWindow;
          let bridge = 'undefined';
          let transport = null;
          try {
            bridge = typeof w.__VEXO__;
            // A frame that copies the top document's posting path still gets no answer.
            transport = w.chrome && w.chrome.webview;
          } catch (e) {
            bridge = 'undefined';  // a frame of another origin: nothing of it can be reached
          }
          const result = { name, bridge };
          result.transport = transport ? 'present' : 'absent';
          let replies = 0;
          if (transport) {
            transport.addEventListener('message', () => { replies += 1; });
            transport.postMessage('1 j13 fetch_version{}');
          }
          setTimeout(() => { result.replies = replies; results.push(result); frame.remove(); next(i + 1); }, 1000);
        };
        frame.onload = look;
        setTimeout(look, 3000);
        document.body.append(frame);
      };
      next(0);`);
    for (const frame of seen) {
      assert.equal(frame.bridge, 'undefined', `${frame.name}: no bridge in the frame`);
      assert.equal(frame.replies, 0, `${frame.name}: no answer reaches the frame`);
    }
    // The top document's bridge still answers.
    assert.deepEqual(await app.invoke('nope'), { err: 'Command nope not found' });
    assert.equal(await app.execute('return location.origin'), ORIGIN);
  });

  test('a path that is not a local file is not revealed', async () => {
    for (const path of ['plan.pdf', '\\\\server\\share\\plan.pdf', 'C:\\plan\u0000.pdf']) {
      assert.deepEqual(await app.invoke('opener.reveal_item', { path }), {
        err: 'the item cannot be revealed',
      }, path);
    }
  });

  test('a local file is revealed by the shell', skipOn('gtk', 'revealing needs a file manager on the session bus, which the test display has not; the GTK facility host\'s own tests cover the request'), async () => {
    assert.equal(onWindows, true);
    assert.deepEqual(await app.invoke('opener.reveal_item', { path: 'C:\\windows\\win.ini' }), { ok: null });
  });
});
