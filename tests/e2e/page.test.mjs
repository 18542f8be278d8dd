// The page in the real window: a plan request through the real bridge and the real network
// stack to the fake service, the opening of its plan, and a failure that the bridge itself
// reports.
import assert from 'node:assert/strict';
import { rm } from 'node:fs/promises';
import { after, before, test } from 'node:test';

import { AppSession, waitFor } from './lib/app.mjs';
import { installRecorder } from './lib/recorder.mjs';

let app;
let recorder;
before(async () => {
  recorder = await installRecorder();
  app = await AppSession.start({ env: recorder.env });
});
after(async () => {
  await app?.close();
  if (recorder) await rm(recorder.folder, { recursive: true, force: true });
});

async function fillForm({ load }) {
  await app.type('#field-project_name', '反应釜吊装', { replace: true });
  await app.type('#field-load_t', load, { replace: true });
  await app.type('#field-radius_m', '12', { replace: true });
  await app.type('#field-lift_height_m', '30', { replace: true });
}

const GENERATE = "//button[contains(., '生成吊装方案 PDF') or contains(., '系统计算中')]";

test('the drop-downs are drawn by the page, white and as tall as the text boxes', async () => {
  // Left to the system theme, the native web view paints selects grey and taller than inputs.
  const look = await app.execute(`
    const select = document.querySelector('#field-scheme');
    const text = document.querySelector('#field-project_name');
    const style = getComputedStyle(select);
    return {
      appearance: style.appearance,
      background: style.backgroundColor,
      selectHeight: select.getBoundingClientRect().height,
      textHeight: text.getBoundingClientRect().height,
    };`);
  assert.equal(look.appearance, 'none');
  assert.equal(look.background, 'rgb(255, 255, 255)');
  assert.equal(look.selectHeight, look.textHeight);
});

test('a plan request shows progress, then the result and alternatives', async () => {
  await fillForm({ load: '42.5' });
  await app.click(GENERATE);
  assert.ok(await app.waitForText('正在生成吊装方案', 5_000), 'the progress card shows');
  assert.ok(await app.waitForText('推荐机型'), 'the result card shows');
  const text = await app.bodyText();
  for (const expected of ['测试重工 FK-120', '120 t', '35.6 m', '30.0 t', '41.7%', '备选机型 (1)']) {
    assert.ok(text.includes(expected), `result shows ${expected}`);
  }
  assert.ok(!text.includes('正在生成吊装方案'), 'the progress card is gone');
  await app.screenshot('page-result');
});

test('a relative plan address opens below the site root of the address built into the program', async () => {
  // The fake service answers pdf_url "/files/plan-e2e.pdf"; the page prefixes its own copy of the
  // site root, which must be the native service address without its "/api".
  const siteRoot = process.env.VEXO_E2E_SERVICE_BASE.replace(/\/api$/, '');
  await app.click("//button[contains(., '打开完整方案 PDF')]");
  const opened = await waitFor(async () => {
    const lines = await recorder.opened();
    return lines.length ? lines : null;
  });
  assert.deepEqual(opened, [`${siteRoot}/files/plan-e2e.pdf`]);
});

test('a load the backend cannot take comes back as the bridge rejection in the error card', async () => {
  // "Infinity" passes the page's check but travels as null, which the plan record refuses.
  await fillForm({ load: 'Infinity' });
  await app.click(GENERATE);
  assert.ok(await app.waitForText('生成失败'), 'the error card shows');
  const text = await app.bodyText();
  assert.match(text, /invalid args `payload` for command `generate_plan`: invalid type: null, expected a number/);
  await app.screenshot('page-bridge-failure');
});
