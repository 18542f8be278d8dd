import { chromium, type Browser, type Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, expect } from 'vitest';
import { mkdirSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serveDirectory, type StaticServer } from './staticServer';
import { readServiceBase } from '../../scripts/service-base.mjs';

const uiRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const PAGE_DIST = resolve(uiRoot, process.env.PAGE_DIST ?? 'dist-test');
// The address the test build was made with; run-tests.mjs sets it for both.
const serviceBase = readServiceBase(process.env);
if (!serviceBase.ok) throw new Error(`page tests: ${serviceBase.error}; run them with npm test`);
export const SERVICE_BASE: string = serviceBase.value;
const SCREENSHOTS = resolve(uiRoot, '..', 'test-artifacts', 'page');

// A canned answer settles at once; a command without one stays pending until the test settles it.
export type Canned = { resolve: unknown } | { reject: unknown };
export type BridgeScript = Record<string, Canned>;

export interface Call {
  command: string;
  args: unknown;
}

export const DEFAULT_SCRIPT: BridgeScript = {
  fetch_version: { reject: '网络异常: 连接被拒绝' },
  fetch_options: { resolve: { schemes: [] } },
  'opener.open_url': { resolve: null },
};

// Stands in for the shell's bridge script: arguments cross as JSON, as they do over the real
// channel, and every call is recorded, as is every answer once it has settled.
function installFakeBridge(script: BridgeScript) {
  type Pending = { command: string; resolve: (v: unknown) => void; reject: (v: unknown) => void };
  const calls: { command: string; args: unknown }[] = [];
  const settled: string[] = [];
  const pending: Pending[] = [];
  const settle = (command: string, outcome: 'resolve' | 'reject', value: unknown) => {
    const index = pending.findIndex((p) => p.command === command);
    if (index < 0) throw new Error(`no pending ${command}`);
    const [entry] = pending.splice(index, 1);
    entry![outcome](value);
  };
  Object.assign(window, {
    __fake: { calls, settled, pending, settle },
    __VEXO__: {
      invoke(command: string, args?: object) {
        calls.push({ command, args: args === undefined ? undefined : JSON.parse(JSON.stringify(args)) });
        const canned = script[command];
        const answer =
          canned && 'resolve' in canned
            ? Promise.resolve(canned.resolve)
            : canned && 'reject' in canned
              ? Promise.reject(canned.reject)
              : new Promise((resolve, reject) => pending.push({ command, resolve, reject }));
        // A fresh promise for the page, so that a rejection it leaves unhandled still shows.
        return new Promise((resolve, reject) =>
          answer.then(
            (value) => {
              settled.push(command);
              resolve(value);
            },
            (reason: unknown) => {
              settled.push(command);
              reject(reason);
            },
          ),
        );
      },
    },
  });
}

export interface PageFixture {
  browser: Browser;
  server: StaticServer;
  closePages(): Promise<void>;
  close(): Promise<void>;
}

export async function startFixture(): Promise<PageFixture> {
  const server = await serveDirectory(PAGE_DIST);
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
  return {
    browser,
    server,
    closePages: async () => {
      await Promise.all(browser.contexts().map((c) => c.close()));
    },
    close: async () => {
      await browser.close();
      await server.close();
    },
  };
}

// One browser and page server for the whole test file, every page closed after each test.
// Returns a getter: the fixture exists only once the file's tests have started.
export function usePageFixture(): () => PageFixture {
  let fixture: PageFixture | undefined;
  beforeAll(async () => {
    fixture = await startFixture();
  });
  afterEach(async () => fixture?.closePages());
  afterAll(async () => fixture?.close());
  return () => {
    if (!fixture) throw new Error('the page fixture has not started');
    return fixture;
  };
}

export interface OpenOptions {
  script?: BridgeScript;
  width?: number;
  height?: number;
  fakeClock?: boolean;
  noBridge?: boolean;
}

export async function openPage(fixture: PageFixture, options: OpenOptions = {}): Promise<Page> {
  const context = await fixture.browser.newContext({
    viewport: { width: options.width ?? 1180, height: options.height ?? 780 },
  });
  const page = await context.newPage();
  // The fake clock starts paused once the page is up, so every step of time is the test's.
  const start = new Date('2024-05-01T08:00:00Z').getTime();
  if (options.fakeClock) await page.clock.install({ time: start });
  if (!options.noBridge) await page.addInitScript(installFakeBridge, { ...DEFAULT_SCRIPT, ...options.script });
  await page.goto(`${fixture.server.origin}/`);
  await page.locator('#root section').first().waitFor();
  if (options.fakeClock) await page.clock.pauseAt(start + 60_000);
  return page;
}

export const calls = (page: Page): Promise<Call[]> =>
  page.evaluate(() => (window as unknown as { __fake: { calls: Call[] } }).__fake.calls);

export const callsOf = async (page: Page, command: string): Promise<Call[]> =>
  (await calls(page)).filter((c) => c.command === command);

// Waits until every answer to `command` has settled and the page has had a task to act on it
// (its handlers and the render they cause run as microtasks of the settling task).
export async function waitSettled(page: Page, command: string, count = 1) {
  await expect
    .poll(() => page.evaluate((c) => (window as unknown as { __fake: { settled: string[] } }).__fake.settled.filter((s) => s === c).length, command))
    .toBe(count);
}

export async function settle(page: Page, command: string, outcome: 'resolve' | 'reject', value: unknown) {
  await page.evaluate(
    ([c, o, v]) =>
      (window as unknown as { __fake: { settle: (c: unknown, o: unknown, v: unknown) => void } }).__fake.settle(c, o, v),
    [command, outcome, value] as const,
  );
}

export async function fillForm(page: Page, values: Partial<Record<string, string>>) {
  const labels: Record<string, string> = {
    project_name: '工程名称',
    load_t: '吊件重量 (吨)',
    radius_m: '起吊半径 (米)',
    lift_height_m: '起吊高度 (米)',
    site_constraint: '场地约束 (选填)',
  };
  for (const [key, value] of Object.entries(values)) {
    await page.getByLabel(labels[key]!, { exact: true }).fill(value ?? '');
  }
}

export const VALID_FORM = { project_name: '某石化厂反应釜吊装', load_t: '42.5', radius_m: '12', lift_height_m: '30' };

export const generateButton = (page: Page) => page.getByRole('button', { name: /生成吊装方案 PDF|系统计算中/ });

export async function screenshot(page: Page, name: string) {
  const path = join(SCREENSHOTS, `${name}.png`);
  mkdirSync(SCREENSHOTS, { recursive: true });
  await page.screenshot({ path, fullPage: false });
}

export const cardKinds = (page: Page): Promise<string[]> =>
  page.locator('[data-card]').evaluateAll((els) => els.map((e) => e.getAttribute('data-card') ?? ''));

export const SAMPLE_ANSWER = {
  pdf_url: '/static/plans/LP-2024-0412.pdf',
  picked: {
    manufacturer: '三一',
    model: 'SAC1000C8',
    type: '全地面起重机',
    max_lift_t: 100,
    chosen_boom_m: 35.6,
    rated_at_r_t: 30,
    safety_margin_pct: 41.7,
  },
  alternatives: [
    { manufacturer: '中联', model: 'QAY100', max_lift_t: 100, margin_pct: 38.2 },
    { manufacturer: '徐工', model: 'XCA100', max_lift_t: 100, margin_pct: 36 },
    { manufacturer: '沃尔沃', model: 'LTM1090', max_lift_t: 90, margin_pct: 22.5 },
  ],
};
