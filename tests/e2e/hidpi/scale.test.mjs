// The window at a display scale of 2 (GDK_SCALE=2 under Xvfb, on a screen large enough for it):
// sizes stay in logical pixels, the drawing is done at twice the resolution.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { after, before, describe, test } from 'node:test';

import { AppSession, waitFor } from '../lib/app.mjs';

const run = promisify(execFile);
const scale = Number(process.env.GDK_SCALE ?? 1);

// The X window's size in physical pixels.
async function physicalSize(app) {
  const { stdout } = await run('xdotool', ['getwindowgeometry', '--shell', await app.windowId()]);
  const value = (name) => Number(new RegExp(`^${name}=(\\d+)`, 'm').exec(stdout)?.[1]);
  return [value('WIDTH'), value('HEIGHT')];
}

describe('the Kelvaro window at scale 2', { skip: scale !== 2 }, () => {
  let app;

  before(async () => {
    app = await AppSession.start();
  });

  after(async () => {
    await app?.close().catch(() => {});
  });

  test('opens at 1180 x 780 logical pixels, drawn on 2360 x 1560 physical ones', async () => {
    assert.deepEqual(await app.innerSize(), [1180, 780]);
    assert.equal(await app.execute('return window.devicePixelRatio'), 2);
    assert.deepEqual(await physicalSize(app), [2360, 1560]);
    await app.screenshot('scale2-window');
  });

  test('still stops at 940 x 640 logical pixels when made smaller', async () => {
    await app.resizeWindow(1000, 700);
    const small = await waitFor(async () => {
      const size = await app.innerSize();
      return size[0] !== 1180 ? size : null;
    }, { timeoutMs: 5000 });
    assert.deepEqual(small, [940, 640]);
    assert.deepEqual(await physicalSize(app), [1880, 1280]);
    await app.screenshot('scale2-minimum');
  });
});
