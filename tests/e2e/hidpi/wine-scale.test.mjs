// The Windows program at 150 % (wine's LogPixels at 144, on a 2600 x 1800 screen), against the
// stand-in runtime, as on Windows: the window's client area is 1770 x 1170 physical pixels, the
// page reads 1180 x 780 at a ratio of 1.5, and the page is drawn over the whole client area.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { after, before, describe, test } from 'node:test';

import { AppSession } from '../lib/app.mjs';

const run = promisify(execFile);
const scale = Number(process.env.VEXO_E2E_WINE_SCALE ?? 1);

// Where the window's client area is on the screen, in physical pixels (wine's X window of it;
// xwininfo gives its corner on the root window, inside the window manager's frame).
async function clientArea(app) {
  const { stdout } = await run('xwininfo', ['-id', await app.windowId()]);
  const value = (name) => Number(new RegExp(`${name}:\\s+(-?\\d+)`).exec(stdout)?.[1]);
  return { x: value('Absolute upper-left X'), y: value('Absolute upper-left Y'), width: value('Width'),
           height: value('Height') };
}

// The colour of one pixel of a screenshot, as [red, green, blue].
async function pixel(file, x, y) {
  const { stdout } = await run('convert', [file, '-crop', `1x1+${x}+${y}`, '-depth', '8', 'txt:-']);
  const match = /\((\d+),(\d+),(\d+)/.exec(stdout.split('\n')[1] ?? '');
  if (!match) throw new Error(`no pixel at ${x},${y} in ${file}: ${stdout}`);
  return match.slice(1, 4).map(Number);
}

describe('the Windows program at 150 %', { skip: scale !== 1.5 }, () => {
  let app;

  before(async () => {
    app = await AppSession.start();
  });

  after(async () => {
    await app?.close().catch(() => {});
  });

  test('has a client area of 1770 x 1170, a page of 1180 x 780 at 1.5, drawn over all of it',
       async () => {
    const area = await clientArea(app);
    assert.deepEqual([area.width, area.height], [1770, 1170]);
    assert.deepEqual(await app.innerSize(), [1180, 780]);
    assert.equal(await app.execute('return window.devicePixelRatio'), 1.5);
    const shot = await app.screenshot('wine-scale150-window');
    // The page's header bar runs across the whole page: drawn over the whole client area, its
    // right end is as dark as its left one, and the page's last rows reach the area's bottom.
    const header = await app.execute(
      'return Math.round(document.querySelector("header").getBoundingClientRect().height)');
    const row = area.y + Math.floor((header * scale) / 2);
    const left = await pixel(shot, area.x + 10, row);
    const right = await pixel(shot, area.x + area.width - 10, row);
    assert.ok(left.every((channel) => channel < 100), `the header's left end is dark: ${left}`);
    assert.deepEqual(right, left, 'the header reaches the right edge of the client area');
    const background = await app.execute(
      'return getComputedStyle(document.body).backgroundColor.match(/\\d+/g).slice(0, 3).map(Number)');
    const corner = await pixel(shot, area.x + area.width - 10, area.y + area.height - 10);
    assert.deepEqual(corner, background, 'the page reaches the bottom-right corner');
  });
});
