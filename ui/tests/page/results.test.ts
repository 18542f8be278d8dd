import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import {
  SAMPLE_ANSWER,
  SERVICE_BASE,
  VALID_FORM,
  callsOf,
  cardKinds,
  fillForm,
  generateButton,
  openPage,
  screenshot,
  settle,
  usePageFixture,
  waitSettled,
  type OpenOptions,
} from './harness';

const fixture = usePageFixture();

async function startRequest(options: OpenOptions = {}): Promise<Page> {
  const page = await openPage(fixture(), options);
  await fillForm(page, VALID_FORM);
  await generateButton(page).click();
  return page;
}

async function showAnswer(answer: unknown): Promise<Page> {
  const page = await startRequest();
  await settle(page, 'generate_plan', 'resolve', answer);
  await page.locator('[data-card="result"]').waitFor();
  return page;
}

const marks = (page: Page) => page.locator('[data-mark]').evaluateAll((rows) => rows.map((r) => r.getAttribute('data-mark')));
const errorText = (page: Page) => page.locator('[data-error-text]').textContent();
const figures = (page: Page) =>
  page.locator('[data-card="result"] .grid > div').evaluateAll((tiles) => tiles.map((t) => [t.children[0]!.textContent, t.children[1]!.textContent]));

describe('empty state', () => {
  it('shows the empty card with its texts at start', async () => {
    const page = await openPage(fixture());
    expect(await cardKinds(page)).toEqual(['empty']);
    const card = page.locator('[data-card="empty"]');
    expect(await card.locator('p').allTextContents()).toEqual([
      '还没生成方案',
      '左侧填工程名 · 吊件重量 · 半径 · 高度 · 场地约束 (可选) / 点击"生成吊装方案 PDF" / 方案 + 三视图 + 载荷曲线会显示在这里',
    ]);
    expect(await card.locator('li').allTextContents()).toEqual([
      '· 80+ 主流机型库 (三一 / 中联 / 徐工 / 沃尔沃 等)',
      '· 智能匹配 + 40% 安全裕度甜点',
      '· 六大板块专业文案 + 载荷特性曲线',
    ]);
    const circle = await card.locator('div').first().evaluate((el) => {
      const s = getComputedStyle(el);
      return { width: s.width, height: s.height, bg: s.backgroundColor, round: parseFloat(s.borderRadius) >= 28 };
    });
    expect(circle).toEqual({ width: '56px', height: '56px', bg: 'rgb(242, 245, 250)', round: true });
    await screenshot(page, 'empty');
  });
});

describe('progress', () => {
  it('advances the stages at 2.5, 8 and 18 seconds and stays on the fourth', async () => {
    const page = await startRequest({ fakeClock: true });
    expect(await cardKinds(page)).toEqual(['progress']);
    expect(await page.locator('[data-card="progress"]').getAttribute('aria-live')).toBe('polite');
    expect(await marks(page)).toEqual(['current', 'pending', 'pending', 'pending', 'pending']);
    await screenshot(page, 'progress-stage1');
    await page.clock.runFor(2499);
    expect(await marks(page)).toEqual(['current', 'pending', 'pending', 'pending', 'pending']);
    await page.clock.runFor(1);
    expect(await marks(page)).toEqual(['done', 'current', 'pending', 'pending', 'pending']);
    await page.clock.runFor(7500);
    expect(await marks(page)).toEqual(['done', 'done', 'current', 'pending', 'pending']);
    await screenshot(page, 'progress-stage3');
    await page.clock.runFor(10_000);
    expect(await marks(page)).toEqual(['done', 'done', 'done', 'current', 'pending']);
    await page.clock.runFor(120_000);
    expect(await marks(page)).toEqual(['done', 'done', 'done', 'current', 'pending']);
    const rows = await page.locator('[data-mark]').evaluateAll((els) =>
      els.map((li) => ({
        marker: li.children[0]!.textContent,
        markerBg: getComputedStyle(li.children[0]!).backgroundColor,
        label: li.textContent,
        labelColor: getComputedStyle(li.querySelector('span span')!).color,
        struck: getComputedStyle(li.querySelector('span span')!).textDecorationLine,
        spinner: li.querySelectorAll('svg').length,
      })),
    );
    expect(rows).toEqual([
      { marker: '\u2713', markerBg: 'rgb(16, 185, 129)', label: '\u2713校验请求与参数有效性', labelColor: 'rgb(71, 85, 105)', struck: 'line-through', spinner: 0 },
      { marker: '\u2713', markerBg: 'rgb(16, 185, 129)', label: '\u2713匹配机型 + 计算安全裕度', labelColor: 'rgb(71, 85, 105)', struck: 'line-through', spinner: 0 },
      { marker: '\u2713', markerBg: 'rgb(16, 185, 129)', label: '\u2713生成六大板块方案文案', labelColor: 'rgb(71, 85, 105)', struck: 'line-through', spinner: 0 },
      { marker: '4', markerBg: 'rgb(27, 58, 91)', label: '4渲染载荷曲线 + 三视图 SVG', labelColor: 'rgb(13, 29, 48)', struck: 'none', spinner: 1 },
      { marker: '5', markerBg: 'rgb(226, 232, 240)', label: '5打包 PDF 完成', labelColor: 'rgb(100, 116, 139)', struck: 'none', spinner: 0 },
    ]);
  });

  it('keeps the first stage current for an answer within 2.5 seconds and never draws the fifth as current', async () => {
    const page = await startRequest({ fakeClock: true });
    await page.evaluate(() => {
      const seen: string[] = [];
      (window as unknown as { __marks: string[] }).__marks = seen;
      new MutationObserver(() => {
        document.querySelectorAll('[data-mark="current"]').forEach((li) => seen.push(li.textContent ?? ''));
      }).observe(document.body, { subtree: true, childList: true, attributes: true });
    });
    await page.clock.runFor(2000);
    expect(await marks(page)).toEqual(['current', 'pending', 'pending', 'pending', 'pending']);
    await settle(page, 'generate_plan', 'resolve', SAMPLE_ANSWER);
    await page.locator('[data-card="result"]').waitFor();
    expect(await cardKinds(page)).toEqual(['result', 'alternatives']);
    await page.clock.runFor(30_000);
    expect(await cardKinds(page)).toEqual(['result', 'alternatives']);
    const seen = await page.evaluate(() => (window as unknown as { __marks: string[] }).__marks);
    expect(seen.some((text) => text.includes('打包 PDF 完成'))).toBe(false);
  });

  it('cancels the timers when the call fails', async () => {
    const page = await startRequest({ fakeClock: true });
    await page.clock.runFor(9000);
    await settle(page, 'generate_plan', 'reject', '网络异常: 连接超时');
    await page.locator('[data-card="error"]').waitFor();
    await page.clock.runFor(20_000);
    expect(await cardKinds(page)).toEqual(['error']);
  });
});

describe('result', () => {
  it('shows the picked crane, its four figures and the alternatives', async () => {
    const page = await showAnswer(SAMPLE_ANSWER);
    const card = page.locator('[data-card="result"]');
    expect(await card.locator('p, h2').allTextContents()).toEqual([
      '推荐机型',
      '三一 SAC1000C8',
      '全地面起重机',
      ' 校核通过',
      '额定最大', '100 t',
      '选定臂长', '35.6 m',
      '工况额定', '30.0 t',
      '安全裕度', '41.7%',
    ]);
    expect(await figures(page)).toEqual([['额定最大', '100 t'], ['选定臂长', '35.6 m'], ['工况额定', '30.0 t'], ['安全裕度', '41.7%']]);
    const colours = await card.locator('.grid > div > p:last-child').evaluateAll((ps) => ps.map((p) => getComputedStyle(p).color));
    expect(colours).toEqual(['rgb(13, 29, 48)', 'rgb(13, 29, 48)', 'rgb(13, 29, 48)', 'rgb(184, 64, 42)']);
    expect(await card.getByText('校核通过').evaluate((el) => getComputedStyle(el.parentElement!).color)).toBe('rgb(4, 120, 87)');
    const tileLook = await card.locator('.grid > div').first().evaluate((tile) => {
      const s = getComputedStyle(tile);
      const label = getComputedStyle(tile.children[0]!);
      return {
        border: s.border,
        bg: s.backgroundColor,
        radius: s.borderRadius,
        labelSize: label.fontSize,
        labelCase: label.textTransform,
      };
    });
    expect(tileLook).toEqual({
      border: '1px solid rgb(226, 232, 240)',
      bg: 'rgb(248, 250, 252)',
      radius: '8px',
      labelSize: '10px',
      labelCase: 'uppercase',
    });
    const alternatives = page.locator('[data-card="alternatives"]');
    expect(await alternatives.locator('h3').textContent()).toBe('备选机型 (3)');
    expect(await alternatives.locator('li').allTextContents()).toEqual([
      '中联 QAY100额定 100 t · 裕度 38.2%',
      '徐工 XCA100额定 100 t · 裕度 36%',
      '沃尔沃 LTM1090额定 90 t · 裕度 22.5%',
    ]);
    const rowLook = await alternatives.locator('li').first().evaluate((row) => {
      const s = getComputedStyle(row);
      return { bg: s.backgroundColor, radius: s.borderRadius };
    });
    expect(rowLook).toEqual({ bg: 'rgb(248, 250, 252)', radius: '8px' });
    expect(await generateButton(page).textContent()).toBe('生成吊装方案 PDF');
    await screenshot(page, 'result');
  });

  it.each([
    ['an empty list', []],
    ['null', null],
    ['an object', { a: 1 }],
  ])('shows no alternatives card when alternatives is %s', async (_case, alternatives) => {
    const page = await showAnswer({ ...SAMPLE_ANSWER, alternatives });
    expect(await cardKinds(page)).toEqual(['result']);
  });

  it.each([
    [12.25, '12.3 t'],
    [1.45, '1.4 t'],
    [12.2, '12.2 t'],
    ['30', '— t'],
  ])('writes rated_at_r_t %j as %j', async (rated, shown) => {
    const page = await showAnswer({ ...SAMPLE_ANSWER, picked: { ...SAMPLE_ANSWER.picked, rated_at_r_t: rated } });
    expect((await figures(page))[2]).toEqual(['工况额定', shown]);
  });

  it.each([
    ['not an object', 'SAC1000C8'],
    ['without members', {}],
  ])('keeps the page usable when picked is %s', async (_case, picked) => {
    const page = await showAnswer({ pdf_url: '/p.pdf', picked, alternatives: [{ model: 'QY25' }] });
    expect(await figures(page)).toEqual([['额定最大', '— t'], ['选定臂长', '— m'], ['工况额定', '— t'], ['安全裕度', '—%']]);
    expect(await page.locator('[data-card="result"] h2').textContent()).toBe('—');
    expect(await page.locator('[data-card="alternatives"] li').allTextContents()).toEqual(['— QY25额定 — t · 裕度 —%']);
    if (_case === 'without members') await screenshot(page, 'odd-answer');
    await fillForm(page, { load_t: '8' });
    await generateButton(page).click();
    expect(await cardKinds(page)).toEqual(['progress']);
  });

  it.each([
    ['an absolute https address unchanged', 'https://files.example.test/plan.pdf', 'https://files.example.test/plan.pdf'],
    ['an http address unchanged', 'http://files.example.test/plan.pdf', 'http://files.example.test/plan.pdf'],
    ['a path below the site root', '/static/plans/LP-1.pdf', `${SERVICE_BASE.slice(0, -4)}/static/plans/LP-1.pdf`],
  ])('opens %s, again on every press, showing nothing', async (_case, pdfUrl, address) => {
    const page = await showAnswer({ ...SAMPLE_ANSWER, pdf_url: pdfUrl });
    const button = page.getByRole('button', { name: '打开完整方案 PDF' });
    await button.click();
    await button.click();
    expect(await callsOf(page, 'opener.open_url')).toEqual([
      { command: 'opener.open_url', args: { url: address } },
      { command: 'opener.open_url', args: { url: address } },
    ]);
    expect(await cardKinds(page)).toEqual(['result', 'alternatives']);
  });

  it('ignores a refusal of the opener', async () => {
    const page = await openPage(fixture(), { script: { 'opener.open_url': { reject: 'url not allowed' } } });
    await fillForm(page, VALID_FORM);
    await generateButton(page).click();
    await settle(page, 'generate_plan', 'resolve', SAMPLE_ANSWER);
    await page.getByRole('button', { name: '打开完整方案 PDF' }).click();
    await waitSettled(page, 'opener.open_url');
    expect(await callsOf(page, 'opener.open_url')).toEqual([
      { command: 'opener.open_url', args: { url: `${SERVICE_BASE.slice(0, -4)}${SAMPLE_ANSWER.pdf_url}` } },
    ]);
    expect(await cardKinds(page)).toEqual(['result', 'alternatives']);
  });
});

describe('errors', () => {
  it.each([
    ['a text', '网络异常: error sending request', '网络异常: error sending request'],
    ['an object with a message', { message: '桥接通道已关闭' }, '桥接通道已关闭'],
    ['an object without a message', { code: 7 }, '生成失败 / 请稍后重试'],
    ['null', null, '生成失败 / 请稍后重试'],
  ])('shows a rejection that is %s in the error card', async (_case, reason, shown) => {
    const page = await startRequest();
    await settle(page, 'generate_plan', 'reject', reason);
    await page.locator('[data-card="error"]').waitFor();
    expect(await cardKinds(page)).toEqual(['error']);
    expect(await errorText(page)).toBe(shown);
    expect(await page.locator('[data-card="error"]').getAttribute('aria-live')).toBe('polite');
  });

  it('shows no error card for an empty message', async () => {
    const page = await startRequest();
    await settle(page, 'generate_plan', 'reject', '');
    await generateButton(page).getByText('生成吊装方案 PDF').waitFor();
    expect(await cardKinds(page)).toEqual(['empty']);
  });

  it('returns to the empty card when a failed request is dismissed', async () => {
    const page = await startRequest();
    await settle(page, 'generate_plan', 'reject', '请求失败: HTTP 502 Bad Gateway');
    await page.locator('[data-card="error"]').waitFor();
    const look = await page.locator('[data-card="error"]').evaluate((card) => {
      const s = getComputedStyle(card);
      const heading = card.querySelector('p')!;
      const text = getComputedStyle(card.querySelector('[data-error-text]')!);
      return {
        bg: s.backgroundColor,
        border: s.borderColor,
        heading: heading.textContent,
        headingColor: getComputedStyle(heading).color,
        text: [text.color, text.fontSize, text.lineHeight],
      };
    });
    expect(look).toEqual({
      bg: 'rgb(254, 242, 242)',
      border: 'rgb(254, 202, 202)',
      heading: '生成失败',
      headingColor: 'rgb(153, 27, 27)',
      text: ['rgb(185, 28, 28)', '14px', '22.75px'],
    });
    await screenshot(page, 'error');
    await page.getByRole('button', { name: '关闭错误 / 修改参数重试' }).click();
    expect(await cardKinds(page)).toEqual(['empty']);
    expect(await page.getByLabel('工程名称').inputValue()).toBe(VALID_FORM.project_name);
  });

  it('shows a failed check above the earlier result, and dismissing brings the result back alone', async () => {
    const page = await showAnswer(SAMPLE_ANSWER);
    await fillForm(page, { radius_m: 'abc' });
    await generateButton(page).click();
    expect(await cardKinds(page)).toEqual(['error', 'result', 'alternatives']);
    expect(await errorText(page)).toBe('起吊半径必须大于 0 米');
    await screenshot(page, 'result-with-error');
    await page.getByRole('button', { name: '关闭错误 / 修改参数重试' }).click();
    expect(await cardKinds(page)).toEqual(['result', 'alternatives']);
  });

  it('clears the result and the error when a new request starts', async () => {
    const page = await showAnswer(SAMPLE_ANSWER);
    await fillForm(page, { radius_m: '' });
    await generateButton(page).click();
    await fillForm(page, { radius_m: '9' });
    await generateButton(page).click();
    expect(await cardKinds(page)).toEqual(['progress']);
  });

  it('tells the user plainly when the page runs without the native bridge', async () => {
    const page = await openPage(fixture(), { noBridge: true });
    await fillForm(page, VALID_FORM);
    await generateButton(page).click();
    await page.locator('[data-card="error"]').waitFor();
    expect(await errorText(page)).toBe('未连接 Kelvaro 客户端: 当前页面无法调用本机命令');
    expect(await page.locator('footer').textContent()).toContain('V1.0.0');
  });
});
