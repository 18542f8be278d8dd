// One whole job with the keyboard alone (Tab, Shift+Tab, typing, Space, Enter on the real X
// keyboard), in the smallest window the window manager allows, against the local plan service:
// an error dismissed, the form filled, the advanced options opened, a plan generated and its PDF
// opened. At 940 x 640 the page is one column, so every card that appears must come into view.
import assert from 'node:assert/strict';
import { rm } from 'node:fs/promises';
import { after, before, describe, test } from 'node:test';

import { AppSession, waitFor } from '../lib/app.mjs';
import { PlanService } from '../lib/plan-service.mjs';
import { installRecorder } from '../lib/recorder.mjs';

const GENERATE = '生成吊装方案 PDF';
const PAYLOAD = {
  project_name: 'Tower lift 7',
  load_t: 42.5,
  radius_m: 12,
  lift_height_m: 30,
  site_constraint: '',
  scheme: 'single_crane',
  with_wind: true,
  eye_type: 'LiftingZSDE',
  shackle_standard: 'shacklesG210',
  rope_type: '6×37',
};

// Whether the card lies wholly inside the visible part of the main area.
const CARD_IN_VIEW = `
  const card = document.querySelector('[data-card="' + arguments[0] + '"]');
  const main = document.querySelector('main');
  if (!card) return false;
  const c = card.getBoundingClientRect(), m = main.getBoundingClientRect();
  return c.top >= m.top - 1 && c.bottom <= m.bottom + 1;`;

describe('the whole job with the keyboard alone, in the smallest window', () => {
  let service;
  let recorder;
  let app;

  before(async () => {
    recorder = await installRecorder();
    service = await PlanService.start({ planDelayMs: 3000 });
    app = await AppSession.start({ env: recorder.env });
    await app.resizeWindow(600, 400);
    await waitFor(async () => (await app.innerSize())[0] === 940, { timeoutMs: 5000 });
    assert.deepEqual(await app.innerSize(), [940, 640]);
    await app.activate();
  });

  after(async () => {
    await app?.close().catch(() => {});
    await service?.stop();
    if (recorder) await rm(recorder.folder, { recursive: true, force: true });
  });

  const cardInView = (kind) => waitFor(() => app.execute(CARD_IN_VIEW, kind), { timeoutMs: 5000 });

  // Moves the focus with Tab (or Shift+Tab) `count` times, one press after the focus ring has
  // moved from the last one, as a person watching it would.
  async function tab(count, key = 'Tab') {
    for (let i = 0; i < count; i++) {
      const before = await app.focused();
      await app.keys(key);
      const moved = await waitFor(async () => (await app.focused()) !== before, { timeoutMs: 3000 });
      assert.ok(moved, `${key} moved the focus away from ${before}`);
    }
  }

  test('a press with an empty form shows the error in view; it is dismissed from the keyboard', async () => {
    await tab(1);
    assert.equal(await app.focused(), 'field-project_name');
    // Name, three measures, site, scheme, the advanced toggle, then the generate button.
    await tab(7);
    assert.equal(await app.focused(), GENERATE);
    await app.keys('Return');
    assert.ok(await app.waitForText('请填工程名称', 5000), 'the check message shows');
    assert.ok(await cardInView('error'), 'the error card came into view');
    assert.equal(await app.focused(), GENERATE, 'the focus stays on the button');
    await app.screenshot('keyboard-error-in-view');
    await tab(1);
    assert.equal(await app.focused(), '关闭错误 / 修改参数重试');
    await app.keys('Return');
    assert.ok(await waitFor(async () => !(await app.bodyText()).includes('请填工程名称')), 'dismissed');
    assert.equal(await app.focused(), GENERATE, 'the focus is back on the generate button');
  });

  test('the form is filled, the advanced options opened, and the plan generated', async () => {
    await tab(7, 'shift+Tab');
    assert.equal(await app.focused(), 'field-project_name');
    await app.typeText(PAYLOAD.project_name);
    await tab(1);
    await app.typeText('42.5');
    await tab(1);
    await app.typeText('12');
    await tab(1);
    await app.typeText('30');
    await tab(3);
    assert.match(await app.focused(), /展开高级参数/);
    await app.keys('space');
    assert.ok(await app.waitForText('吊耳型号', 5000), 'the advanced section opened');
    // Eye type, shackle and rope keep their defaults; the wind box is ticked with Space.
    await tab(4);
    assert.equal(await app.focused(), 'field-with_wind');
    await app.keys('space');
    assert.equal(await app.execute('return document.activeElement.checked'), true);
    await tab(1);
    assert.equal(await app.focused(), GENERATE);
    const values = await app.execute(`return ['project_name', 'load_t', 'radius_m', 'lift_height_m']
      .map((k) => document.getElementById('field-' + k).value)`);
    assert.deepEqual(values, [PAYLOAD.project_name, '42.5', '12', '30']);

    await app.keys('Return');
    assert.ok(await app.waitForText('正在生成吊装方案', 5000), 'the progress card shows');
    assert.ok(await cardInView('progress'), 'the progress card came into view');
    assert.equal(await app.focused(), '系统计算中', 'the busy button keeps the focus');
    await app.screenshot('keyboard-progress-in-view');

    const expected = await service.plan(PAYLOAD);
    assert.equal(expected.status, 200);
    assert.ok(await app.waitForText('推荐机型', 30_000), 'the result card shows');
    assert.ok(await cardInView('result'), 'the result card came into view');
    const { picked } = expected.body;
    assert.ok((await app.bodyText()).includes(`${picked.manufacturer} ${picked.model}`));
    assert.equal(await app.focused(), GENERATE);
    await app.screenshot('keyboard-result-in-view');
  });

  test('the PDF is opened with Tab and Enter', async () => {
    await tab(1);
    assert.equal(await app.focused(), '打开完整方案 PDF');
    await app.keys('Return');
    const opened = await waitFor(async () => {
      const lines = await recorder.opened();
      return lines.length ? lines : null;
    });
    assert.equal(opened?.length, 1, 'the browser was asked once');
    assert.match(opened[0], /^http:\/\/127\.0\.0\.1:\d+\/plans\/[0-9a-f]+\.pdf$/);
  });
});
