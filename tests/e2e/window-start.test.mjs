// How the window starts and ends as a desktop program: no zoom by keys or wheel, command-line
// arguments ignored, each start its own window, and closing the window ends the process.
import assert from 'node:assert/strict';
import { spawn, execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { after, describe, test } from 'node:test';

import { AppSession, kelvaroWindowExists, sleep, waitFor } from './lib/app.mjs';
import { WebDriver } from './lib/webdriver.mjs';

const run = promisify(execFile);
const xdotool = async (...args) =>
  (await run('xdotool', args, { timeout: 15_000 })).stdout.trim();

async function kelvaroWindows() {
  try {
    return (await xdotool('search', '--onlyvisible', '--name', '^Kelvaro$')).split('\n').filter(Boolean);
  } catch {
    return [];  // xdotool exits 1 when nothing matches
  }
}

// The program started by hand, as a desktop launcher would: no WebDriver involved.
function startByHand() {
  const child = spawn(process.env.VEXO_E2E_APP, [], { stdio: 'ignore', env: process.env });
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  return { child, exited };
}

async function waitForExit(exited, timeoutMs) {
  return Promise.race([exited, sleep(timeoutMs).then(() => null)]);
}

// What would change if the page were zoomed.
const zoomProbe = `return { ratio: window.devicePixelRatio, scale: window.visualViewport.scale,
  inner: window.innerWidth, body: document.body.getBoundingClientRect().width,
  font: parseFloat(getComputedStyle(document.body).fontSize) * window.visualViewport.scale };`;

describe('the Kelvaro window as a desktop program', () => {
  const started = [];
  after(async () => {
    for (const { child } of started) if (child.exitCode === null) child.kill('SIGKILL');
  });

  test('Ctrl with plus or minus and Ctrl with the wheel do not zoom', async () => {
    const app = await AppSession.start();
    try {
      const before = await app.execute(zoomProbe);
      const id = await app.windowId();
      await xdotool('windowactivate', '--sync', id);
      for (const keys of ['ctrl+plus', 'ctrl+equal', 'ctrl+KP_Add', 'ctrl+minus', 'ctrl+KP_Subtract',
                          'ctrl+plus', 'ctrl+plus']) {
        await xdotool('key', '--clearmodifiers', keys);
      }
      // The wheel over the middle of the page, with Ctrl held.
      await xdotool('mousemove', '--window', id, '590', '390');
      await xdotool('keydown', 'ctrl');
      await xdotool('click', '--repeat', '3', '4');
      await xdotool('click', '--repeat', '1', '5');
      await xdotool('click', '--repeat', '3', '4');
      await xdotool('keyup', 'ctrl');
      await app.settle();
      assert.deepEqual(await app.execute(zoomProbe), before);
    } finally {
      await app.close();
    }
  });

  test('command-line arguments change nothing', async () => {
    const driver = new WebDriver(process.env.VEXO_E2E_DRIVER);
    const session = await driver.newSession({
      'webkitgtk:browserOptions': {
        binary: '/usr/bin/env',
        args: [process.env.VEXO_E2E_APP, '--help', '--version', 'http://127.0.0.1:9/elsewhere'],
      },
    });
    const app = new AppSession(session);
    try {
      await waitFor(async () => (await app.execute('return document.readyState')) === 'complete');
      assert.equal(await app.windowName(), 'Kelvaro');
      assert.deepEqual(await app.innerSize(), [1180, 780]);
      assert.deepEqual(await app.execute('return [location.origin, location.pathname]'),
                       ['vexo://localhost', '/index.html']);
    } finally {
      await app.close();
    }
  });

  test('two starts give two independent windows', async () => {
    const app = await AppSession.start();
    try {
      const second = startByHand();
      started.push(second);
      const windows = await waitFor(async () => {
        const ids = await kelvaroWindows();
        return ids.length === 2 ? ids : null;
      }, { timeoutMs: 20_000 });
      assert.ok(windows, 'a second Kelvaro window opened');
      const owners = await Promise.all(windows.map((id) => xdotool('getwindowpid', id)));
      assert.ok(owners.includes(String(second.child.pid)), 'one window belongs to the second start');
      assert.equal(new Set(owners).size, 2, 'each window has its own process');

      const firstWindows = windows.filter((_, i) => owners[i] !== String(second.child.pid));
      second.child.kill('SIGTERM');
      assert.ok(await waitForExit(second.exited, 10_000), 'the second start ended');
      // The first window lives on and still answers.
      const left = await waitFor(async () => {
        const ids = await kelvaroWindows();
        return ids.length === 1 ? ids : null;
      });
      assert.deepEqual(left, firstWindows);
      assert.deepEqual(await app.invoke('fetch_version'), { ok: { latest: '1.2.0', notes: 'e2e' } });
    } finally {
      await app.close();
    }
  });

  test('closing the window ends the process with status 0', async () => {
    assert.equal(await kelvaroWindowExists(), false);
    const app = startByHand();
    started.push(app);
    const [id] = await waitFor(async () => {
      const ids = await kelvaroWindows();
      return ids.length ? ids : null;
    }, { timeoutMs: 20_000 }) ?? [];
    assert.ok(id, 'the window opened');
    // Closed through the window manager, as the title bar's close button would, while the page's
    // start-up queries may still be under way.
    await xdotool('windowactivate', '--sync', id);
    await xdotool('key', '--clearmodifiers', 'alt+F4');
    const ended = await waitForExit(app.exited, 10_000);
    assert.deepEqual(ended, { code: 0, signal: null });
  });
});
