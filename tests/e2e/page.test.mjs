// The page in the real window: a plan request through the real bridge and the real network
// stack to the fake service, and a failure that the bridge itself reports.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { AppSession } from './lib/app.mjs';

let app;
before(async () => {
  app = await AppSession.start();
});
after(async () => {
  await app?.close();
});

async function fillForm({ load }) {
  await app.type('#field-project_name', '反应釜吊装', { replace: true });
  await app.type('#field-load_t', load, { replace: true });
  await app.type('#field-radius_m', '12', { replace: true });
  await app.type('#field-lift_height_m', '30', { replace: true });
}

const GENERATE = "//button[contains(., '生成吊装方案 PDF') or contains(., '系统计算中')]";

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

test('a load the backend cannot take comes back as the bridge rejection in the error card', async () => {
  // "Infinity" passes the page's check but travels as null, which the plan record refuses.
  await fillForm({ load: 'Infinity' });
  await app.click(GENERATE);
  assert.ok(await app.waitForText('生成失败'), 'the error card shows');
  const text = await app.bodyText();
  assert.match(text, /invalid args `payload` for command `generate_plan`: invalid type: null, expected a number/);
  await app.screenshot('page-bridge-failure');
});
