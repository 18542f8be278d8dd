// The window on a Wayland session: tests/e2e/run with VEXO_E2E_DISPLAY=wayland starts a headless
// weston and no X display, so the toolkit has to take Wayland.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { copyFile, mkdir, mkdtemp, readdir, readFile, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { after, before, describe, test } from 'node:test';

import { AppSession, waitFor } from '../lib/app.mjs';

const run = promisify(execFile);

// Saves what the compositor shows as NAME.png in the artifacts folder: weston-screenshooter
// writes a time-stamped file into its working folder.
async function waylandScreenshot(name) {
  const folder = await mkdtemp(path.join(os.tmpdir(), 'vexo-shot-'));
  try {
    await run('weston-screenshooter', [], { cwd: folder, timeout: 15_000 });
    const [file] = await readdir(folder);
    const artifacts = process.env.VEXO_E2E_ARTIFACTS;
    await mkdir(artifacts, { recursive: true });
    await copyFile(path.join(folder, file), path.join(artifacts, `${name}.png`));
  } finally {
    await rm(folder, { recursive: true, force: true });
  }
}

describe('the Kelvaro window on Wayland', { skip: process.env.VEXO_E2E_DISPLAY !== 'wayland' }, () => {
  let app;
  let scratch;
  let statusFile;

  before(async () => {
    assert.equal(process.env.DISPLAY, undefined, 'no X display is offered');
    scratch = await mkdtemp(path.join(os.tmpdir(), 'vexo-wayland-'));
    statusFile = path.join(scratch, 'exit-status');
    app = await AppSession.start({ exitStatusFile: statusFile });
  });

  after(async () => {
    await app?.session.delete().catch(() => {});
    if (scratch) await rm(scratch, { recursive: true, force: true });
  });

  test('opens the page from the private origin and runs its script', async () => {
    assert.deepEqual(await app.execute('return [location.origin, document.title]'),
                     ['vexo://localhost', 'Kelvaro']);
    assert.ok(await app.waitForText('工况参数'), 'the script rendered the form');
    assert.deepEqual(await app.innerSize(), [1180, 780]);
  });

  test('fetch_version round-trips through the bridge', async () => {
    assert.deepEqual(await app.invoke('fetch_version'), { ok: { latest: '1.2.0', notes: 'e2e' } });
    assert.ok(await app.waitForText('新版 V1.2.0 可用'), 'the start-up query reached the badge');
    await app.settle();
    await waylandScreenshot('wayland-window');
  });

  test('the end of the session closes the window, and the program exits with status 0', async () => {
    await app.session.delete();
    app = undefined;
    const status = await waitFor(() => readFile(statusFile, 'utf8').catch(() => ''), { timeoutMs: 15_000 });
    assert.equal(status.trim(), '0');
  });
});
