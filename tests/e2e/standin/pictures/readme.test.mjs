// The README's picture of the window with a plan's result, from the real program against the
// local plan service (scripts/screenshots runs this on the Linux window and on the Windows
// program). The window alone, as the window manager shows it, goes to VEXO_PICTURE_FILE.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import { promisify } from 'node:util';
import { after, before, test } from 'node:test';

import { AppSession } from '../../lib/app.mjs';
import { PlanService } from '../../lib/plan-service.mjs';

const run = promisify(execFile);
const GENERATE = "//button[contains(., '生成吊装方案 PDF')]";

let service;
let app;

before(async () => {
  service = await PlanService.start({ latest: '1.0.0', planDelayMs: 500 });
  app = await AppSession.start();
});

after(async () => {
  await app?.close().catch(() => {});
  await service?.stop();
});

test('the window with a recommended crane, as a picture', async () => {
  const file = process.env.VEXO_PICTURE_FILE;
  assert.ok(file, 'VEXO_PICTURE_FILE names the picture (scripts/screenshots sets it)');
  await app.type('#field-project_name', '反应釜吊装');
  await app.type('#field-load_t', '42.5');
  await app.type('#field-radius_m', '12');
  await app.type('#field-lift_height_m', '30');
  await app.type('#field-site_constraint', '西侧有 10kV 高压线');
  await app.click(GENERATE);
  assert.ok(await app.waitForText('推荐机型', 30_000), 'the result card shows');
  await app.settle();
  await mkdir(path.dirname(file), { recursive: true });
  await run('import', ['-frame', '-window', await app.windowId(), file], { timeout: 20_000 });
});
