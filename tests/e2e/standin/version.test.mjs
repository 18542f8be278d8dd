// The page's own version is the build's, override included (VEXO_VERSION_OVERRIDE): without an
// answer the footer shows it, an answer naming it shows no badge, and one naming another version
// does. tests/e2e/version-override runs this file on a build made at another version than the
// project's.
import assert from 'node:assert/strict';
import { afterEach, describe, test } from 'node:test';

import { AppSession } from '../lib/app.mjs';
import { PlanService } from '../lib/plan-service.mjs';

const version = process.env.VEXO_E2E_CLIENT_VERSION;
if (!/^\d+\.\d+\.\d+$/.test(version ?? '')) {
  throw new Error('VEXO_E2E_CLIENT_VERSION is not set: run the tests through tests/e2e/run');
}
const footer = (shown) => `Kelvaro · V${shown} · 方案由 Traskel 引擎生成 / 使用前请人工复核`;
const BADGE = '新版 V';
const [major, minor, patch] = version.split('.').map(Number);
const newer = `${major}.${minor}.${patch + 1}`;

describe(`a build at ${version}`, () => {
  let service;
  let app;

  afterEach(async () => {
    await app?.close().catch(() => {});
    app = undefined;
    await service?.stop();
    service = undefined;
  });
  test('with no service, the footer reads its own version and no badge shows', async () => {
    app = await AppSession.start();
    assert.match((await app.invoke('fetch_version')).err ?? '', /./, 'the version query failed');
    await app.settle();
    const text = await app.bodyText();
    assert.ok(text.includes(footer(version)), `the footer reads V${version}: ${text}`);
    assert.ok(!text.includes(BADGE), 'no badge');
  });

  test(`against a service whose latest is ${version}, no badge shows`, async () => {
    service = await PlanService.start({ latest: version });
    app = await AppSession.start();
    // The page asked at start; this call, asked after it, has its answer once the page has had its.
    assert.equal((await app.invoke('fetch_version')).ok?.latest, version);
    await app.settle();
    const text = await app.bodyText();
    assert.ok(text.includes(footer(version)), `the footer reads V${version}: ${text}`);
    assert.ok(!text.includes(BADGE), `no badge: ${text}`);
    await app.screenshot(`version-${version}-up-to-date`);
  });

  test(`against a service whose latest is ${newer}, the badge shows it`, async () => {
    service = await PlanService.start({ latest: newer });
    app = await AppSession.start();
    assert.ok(await app.waitForText(`新版 V${newer} 可用`), 'the badge shows');
    assert.ok(await app.waitForText(footer(newer)));
  });
});
