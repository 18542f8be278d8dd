// A crashed web process in the middle of a plan job: the window brings the form back by itself,
// the lost job's answer goes nowhere, and a new job then works. After a few crashes in a row the
// window says it cannot recover instead of reloading for ever. On Windows the same holds when the
// web view's browser process ends: the program makes a new environment and web view.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { AppSession, sleep, waitFor } from '../lib/app.mjs';
import { skipOn } from '../lib/backend.mjs';
import { PlanService } from '../lib/plan-service.mjs';

const GENERATE = "//button[contains(., '生成吊装方案 PDF')]";
const FIELDS = ['#field-project_name', '#field-load_t', '#field-radius_m', '#field-lift_height_m'];
const PROGRESS = '正在生成吊装方案';
const FORM_TITLE = '工况参数';

// Whether the page shows its form again, without the lost job's progress card.
async function formShown(app) {
  try {
    const text = await app.pageText();
    return text.includes(FORM_TITLE) && !text.includes(PROGRESS);
  } catch {
    return false;  // between the crash and the new page there may be nothing to read
  }
}

// Types a job, starts it, loses the page with `lose` while the plan is being made, and checks that
// the form comes back by itself (`back` brings the driver to the new page), that the lost job's
// answer shows nowhere, and that a new job ends in its result. Returns the milliseconds from the
// loss until the form was back.
async function loseThePageInAJob(app, { lose, back, shot }) {
  const places = {
    fields: await Promise.all(FIELDS.map((field) => app.rectOf(field))),
    generate: await app.rectOf(GENERATE),
  };
  for (const [field, text] of [[FIELDS[0], '崩溃前的方案'], [FIELDS[1], '42.5'], [FIELDS[2], '12'],
                               [FIELDS[3], '30']]) {
    await app.type(field, text);
  }
  await app.click(GENERATE);
  assert.ok(await app.waitForText(PROGRESS, 5_000), 'the progress card shows');

  const lost = Date.now();
  await lose();
  await back();
  assert.ok(await waitFor(() => formShown(app), { timeoutMs: 30_000, intervalMs: 250 }),
            'the form is back');
  const took = Date.now() - lost;
  await app.screenshot(`${shot}-form-back`);

  // The lost job's answer arrives after its page has gone; the new page shows nothing of it.
  await sleep(7_000);
  assert.ok(!(await app.pageText()).includes('推荐机型'), 'no result from the lost job');

  // A new job, typed and clicked by hand on the X display (the X keyboard types no Chinese).
  for (const [index, text] of ['after the crash', '42.5', '12', '30'].entries()) {
    await app.clickAt(places.fields[index]);
    await app.typeText(text);
  }
  await app.clickAt(places.generate);
  assert.ok(await waitFor(async () => (await app.pageText()).includes('推荐机型'),
                          { timeoutMs: 30_000, intervalMs: 500 }), 'the new job shows its result');
  await app.screenshot(`${shot}-new-job`);
  return took;
}

describe('a crashed web process', () => {
  let service;
  let app;

  before(async () => {
    // Long enough that the crash comes while the plan is still being made.
    service = await PlanService.start({ latest: '1.1.0', planDelayMs: 6000 });
    app = await AppSession.start();
  });

  after(async () => {
    await app?.close().catch(() => {});
    await service?.stop();
  });

  test('in the middle of a plan job brings the form back, and a new job works', async () => {
    const took = await loseThePageInAJob(app, {
      lose: () => app.crashWebProcess(),
      // The driver may still see the dying page for a moment: wait until the crash is reported.
      back: async () => {
        await sleep(1_000);
        await app.reattach();
      },
      shot: 'crash',
    });
    console.log(`# the form was back ${took} ms after the crash`);
  });

  test('a few crashes in a row end in a message, and the program stays up',
       skipOn('windows', 'the message is a Win32 message box, which the Linux test reads through '
              + 'the accessible tree; wine offers none'), async () => {
    // The first test used one reload; the next two crashes reload too, the third gives up.
    for (let crash = 0; crash < 3; ++crash) {
      await app.crashWebProcess();
      if (crash < 2) {
        await sleep(1_000);
        assert.ok(await waitFor(() => formShown(app), { timeoutMs: 30_000, intervalMs: 250 }),
                  `reload ${crash + 2}`);
      }
    }
    let text = '';
    assert.ok(await waitFor(async () => (text = await app.pageText().catch((e) => String(e))).includes('无法自动恢复页面'),
                            { timeoutMs: 20_000, intervalMs: 500 }),
              `the message says the page cannot be brought back; the window holds: ${text}`);
    assert.doesNotThrow(() => process.kill(app.pid, 0), 'the program still runs');
    await app.screenshot('crash-gave-up');
  });
});

describe('an ended browser process', skipOn('gtk', 'WebKitGTK keeps no browser process apart from the '
                                              + 'window: its web process is the case above'), () => {
  let service;
  let app;

  before(async () => {
    service = await PlanService.start({ latest: '1.1.0', planDelayMs: 6000 });
    app = await AppSession.start();
  });

  after(async () => {
    await app?.close().catch(() => {});
    await service?.stop();
  });

  test('in the middle of a plan job brings the form back in a new web view, and a new job works',
       async () => {
    const took = await loseThePageInAJob(app, {
      lose: () => app.killBrowser(),
      back: async () => {
        assert.ok(await app.waitForNewBrowser(), 'the page loads in a new browser');
        await app.reattach();
      },
      shot: 'browser-crash',
    });
    console.log(`# the form was back ${took} ms after the browser process ended`);
  });
});
