// The whole job in the real window against the local plan service: a person fills the form,
// waits through the progress display, reads the recommended crane and opens the plan PDF; a
// scheme the service refuses and a service that is gone end in the error card.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { after, before, describe, test } from 'node:test';

import { AppSession, waitFor } from '../lib/app.mjs';
import { PlanService } from '../lib/plan-service.mjs';
import { installRecorder } from '../lib/recorder.mjs';

const run = promisify(execFile);
const GENERATE = "//button[contains(., '生成吊装方案 PDF') or contains(., '系统计算中')]";
const OPEN_PDF = "//button[contains(., '打开完整方案 PDF')]";

// What the form below sends, as the page builds it.
const PAYLOAD = {
  project_name: '反应釜吊装',
  load_t: 42.5,
  radius_m: 12,
  lift_height_m: 30,
  site_constraint: '西侧有 10kV 高压线',
  scheme: 'single_crane',
  with_wind: true,
  eye_type: 'LiftingZSDE',
  shackle_standard: 'shacklesG210',
  rope_type: '6×19',
};

describe('the whole job against the local plan service', () => {
  let service;
  let recorder;
  let app;
  let scratch;

  before(async () => {
    scratch = await mkdtemp(path.join(os.tmpdir(), 'vexo-standin-'));
    recorder = await installRecorder();
    service = await PlanService.start({ latest: '1.1.0', planDelayMs: 3000 });
    app = await AppSession.start({ env: recorder.env });
  });

  after(async () => {
    await app?.close().catch(() => {});
    await service?.stop();
    if (recorder) await rm(recorder.folder, { recursive: true, force: true });
    if (scratch) await rm(scratch, { recursive: true, force: true });
  });

  test('the header badge and the footer show the latest version the service reports', async () => {
    assert.ok(await app.waitForText('新版 V1.1.0 可用'), 'the badge shows');
    assert.ok(await app.waitForText('Kelvaro · V1.1.0 · 方案由 Traskel 引擎生成 / 使用前请人工复核'));
  });

  test('a plan request typed by hand shows progress, then the service figures', async () => {
    await app.type('#field-project_name', PAYLOAD.project_name);
    await app.type('#field-load_t', '42.5');
    await app.type('#field-radius_m', '12');
    await app.type('#field-lift_height_m', '30');
    await app.type('#field-site_constraint', PAYLOAD.site_constraint);
    await app.click("//button[contains(., '展开高级参数')]");
    await app.click('#field-rope_type');
    await app.click('#field-rope_type option[value="6×19"]');
    await app.click('#field-with_wind');
    await app.click(GENERATE);

    assert.ok(await app.waitForText('正在生成吊装方案', 5_000), 'the progress card shows');
    await app.screenshot('standin-progress');
    const expected = await service.plan(PAYLOAD);
    assert.equal(expected.status, 200);
    assert.ok(await app.waitForText('推荐机型', 30_000), 'the result card shows');

    const { picked, alternatives } = expected.body;
    const text = await app.bodyText();
    for (const shown of [
      `${picked.manufacturer} ${picked.model}`,
      picked.type,
      `${picked.max_lift_t} t`,
      `${picked.chosen_boom_m} m`,
      `${picked.rated_at_r_t.toFixed(1)} t`,
      `${picked.safety_margin_pct}%`,
      `备选机型 (${alternatives.length})`,
      ...alternatives.map((a) => `额定 ${a.max_lift_t} t · 裕度 ${a.margin_pct}%`),
    ]) {
      assert.ok(text.includes(shown), `the window shows ${shown}`);
    }
    assert.ok(alternatives.length > 0, 'the service offers alternatives for this lift');
    await app.screenshot('standin-result');
  });

  test('the PDF button hands the plan address to the browser, and it serves a PDF', async () => {
    const before = (await recorder.opened()).length;
    await app.click(OPEN_PDF);
    const opened = await waitFor(async () => {
      const lines = await recorder.opened();
      return lines.length > before ? lines.slice(before) : null;
    });
    assert.ok(opened, 'the browser was asked to open the plan');
    assert.equal(opened.length, 1);
    assert.match(opened[0], /^http:\/\/127\.0\.0\.1:\d+\/plans\/[0-9a-f]+\.pdf$/);

    const response = await fetch(opened[0]);
    assert.equal(response.status, 200);
    const pdf = Buffer.from(await response.arrayBuffer());
    assert.equal(pdf.subarray(0, 5).toString('latin1'), '%PDF-');
    const file = path.join(scratch, 'plan.pdf');
    await writeFile(file, pdf);
    const { stdout } = await run('pdfinfo', [file]);
    const pages = Number(/^Pages:\s+(\d+)/m.exec(stdout)?.[1]);
    assert.ok(pages >= 1, `the plan has pages (${pages})`);
    // The first page as a picture, to look at.
    const artifacts = process.env.VEXO_E2E_ARTIFACTS;
    await mkdir(artifacts, { recursive: true });
    await run('pdftoppm', ['-png', '-r', '60', '-f', '1', '-l', '1', '-singlefile', file,
                           path.join(artifacts, 'standin-plan-page1')]);
  });

  test('a scheme the service cannot plan shows its own detail text', async () => {
    const refused = await service.plan({ ...PAYLOAD, scheme: 'direct_lift' });
    assert.equal(refused.status, 422);
    assert.equal(typeof refused.body.detail, 'string');
    await app.click('#field-scheme');
    await app.click('#field-scheme option[value="direct_lift"]');
    await app.click(GENERATE);
    assert.ok(await app.waitForText(refused.body.detail, 30_000), 'the detail text shows');
    assert.ok((await app.bodyText()).includes('生成失败'));
    await app.screenshot('standin-refused-scheme');
  });

  test('with the service stopped, the network message shows', async () => {
    await service.stop();
    await app.click("//button[contains(., '关闭错误')]");
    await app.click('#field-scheme');
    await app.click('#field-scheme option[value="single_crane"]');
    await app.click(GENERATE);
    const message =
      `网络异常 / 请检查网络后重试: error sending request for url (${process.env.VEXO_E2E_SERVICE_BASE}/plan)`;
    assert.ok(await app.waitForText(message, 30_000), 'the network message shows');
    await app.screenshot('standin-service-gone');
  });
});
