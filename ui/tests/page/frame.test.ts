import { describe, expect, it } from 'vitest';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  PAGE_DIST,
  SAMPLE_ANSWER,
  VALID_FORM,
  callsOf,
  fillForm,
  generateButton,
  openPage,
  screenshot,
  settle,
  usePageFixture,
  waitSettled,
} from './harness';

const fixture = usePageFixture();

const ENGINE_LINE = ' · 方案由 Traskel 引擎生成 / 使用前请人工复核';

describe('document', () => {
  it('is a bare shell: language, charset, viewport, title, icon, one module script, one sheet, empty root', async () => {
    const html = readFileSync(join(PAGE_DIST, 'index.html'), 'utf8');
    expect(html).toMatch(/<html lang="zh-CN">/);
    expect(html).toMatch(/<meta charset="UTF-8"/);
    expect(html).toMatch(/<meta name="viewport" content="width=device-width, initial-scale=1.0"/);
    expect(html).toMatch(/<title>Kelvaro<\/title>/);
    expect(html).toMatch(/<link rel="icon" type="image\/svg\+xml" href="\/icon.svg"/);
    expect(html.match(/<script\b[^>]*>/g)).toEqual([
      expect.stringMatching(/type="module".*src="\/assets\/index-[\w-]{8}\.js"/),
    ]);
    expect(html.match(/<link rel="stylesheet"[^>]*>/g)).toEqual([
      expect.stringMatching(/href="\/assets\/index-[\w-]{8}\.css"/),
    ]);
    expect(html).toMatch(/<body>\s*<div id="root"><\/div>\s*<\/body>/);
  });

  it('declares the light scheme and fills the window', async () => {
    const page = await openPage(fixture());
    const look = await page.evaluate(() => {
      const html = getComputedStyle(document.documentElement);
      const root = document.getElementById('root')!;
      return {
        scheme: html.colorScheme,
        font: html.fontFamily,
        bodyBg: getComputedStyle(document.body).backgroundColor,
        rootHeight: root.getBoundingClientRect().height,
        footerBottom: document.querySelector('footer')!.getBoundingClientRect().bottom,
      };
    });
    expect(look.scheme).toBe('light');
    expect(look.font).toBe('"PingFang SC", "Microsoft YaHei", "Noto Sans CJK SC", system-ui, sans-serif');
    expect(look.bodyBg).toBe('rgb(244, 246, 251)');
    expect(look.rootHeight).toBe(780);
    expect(look.footerBottom).toBe(780);
  });
});

describe('start-up queries', () => {
  it('calls both queries once, without arguments, neither waiting for the other', async () => {
    const page = await openPage(fixture(), { script: { fetch_version: undefined!, fetch_options: undefined! } });
    await expect.poll(() => callsOf(page, 'fetch_version')).toEqual([{ command: 'fetch_version' }]);
    await expect.poll(() => callsOf(page, 'fetch_options')).toEqual([{ command: 'fetch_options' }]);
    // Both are still pending: the form works regardless.
    await expect(generateButton(page).isEnabled()).resolves.toBe(true);
    await settle(page, 'fetch_version', 'resolve', { latest: '2.0.0' });
    await page.getByText('新版 V2.0.0 可用').waitFor();
    await settle(page, 'fetch_options', 'reject', '解析失败: error decoding response body');
    await waitSettled(page, 'fetch_options');
    expect(await page.locator('[data-card]').count()).toBe(1);
    expect(await callsOf(page, 'fetch_version')).toHaveLength(1);
  });

  it.each([
    ['the query fails', { reject: '网络异常: 超时' }, null, '1.0.0'],
    ['latest is 1.0.0', { resolve: { latest: '1.0.0' } }, null, '1.0.0'],
    ['latest is 1.1.0', { resolve: { latest: '1.1.0' } }, '新版 V1.1.0 可用', '1.1.0'],
    ['latest is older', { resolve: { latest: '0.9.0' } }, '新版 V0.9.0 可用', '0.9.0'],
    ['there is no latest', { resolve: { version: '1.1.0' } }, null, '1.0.0'],
    ['latest is empty', { resolve: { latest: '' } }, null, ''],
    ['latest is no text', { resolve: { latest: 2 } }, null, '1.0.0'],
  ])('when %s', async (_case, answer, badge, footerVersion) => {
    const page = await openPage(fixture(), { script: { fetch_version: answer } });
    // Only once the answer has been handled does a missing badge mean anything.
    await waitSettled(page, 'fetch_version');
    const badges = page.locator('[data-badge]');
    await expect.poll(() => badges.allTextContents()).toEqual(badge === null ? [] : [badge]);
    await expect.poll(() => page.locator('footer').textContent()).toBe(`Kelvaro · V${footerVersion}${ENGINE_LINE}`);
  });

  it('shows the badge in the header with its look', async () => {
    const page = await openPage(fixture(), { script: { fetch_version: { resolve: { latest: '1.1.0' } } } });
    const badge = page.locator('[data-badge]');
    await badge.waitFor();
    const look = await badge.evaluate((el) => {
      const s = getComputedStyle(el);
      return { bg: s.backgroundColor, color: s.color, size: s.fontSize, radius: s.borderRadius, nodrag: el.className.includes('vexo-nowindow') };
    });
    expect(look).toEqual({ bg: 'rgba(37, 99, 235, 0.5)', color: 'rgb(219, 234, 254)', size: '10px', radius: '4px', nodrag: true });
    await screenshot(page, 'header-badge');
  });
});

describe('frame look', () => {
  it('marks the header as drag region and its right group as exempt', async () => {
    const page = await openPage(fixture());
    const regions = await page.evaluate(() => {
      const header = document.querySelector('header')!;
      const region = (el: Element) => getComputedStyle(el).getPropertyValue('-webkit-app-region') || getComputedStyle(el).getPropertyValue('app-region');
      return {
        headerClass: header.classList.contains('vexo-window'),
        rightClass: header.lastElementChild!.classList.contains('vexo-nowindow'),
        header: region(header),
        right: region(header.lastElementChild!),
      };
    });
    expect(regions).toEqual({ headerClass: true, rightClass: true, header: 'drag', right: 'no-drag' });
    const cssText = readFileSync(join(PAGE_DIST, 'assets', readCssName()), 'utf8');
    expect(cssText).toMatch(/\.vexo-window\{[^}]*-webkit-app-region:drag/);
    expect(cssText).toMatch(/\.vexo-nowindow\{[^}]*-webkit-app-region:no-drag/);
  });

  it('paints header, title, button and footer in the brand colours', async () => {
    const page = await openPage(fixture());
    const colours = await page.evaluate(() => {
      const style = (sel: string) => getComputedStyle(document.querySelector(sel)!);
      const button = [...document.querySelectorAll('button')].find((b) => b.textContent?.includes('生成吊装方案'))!;
      const b = getComputedStyle(button);
      const dot = document.querySelector('header span')!;
      return {
        headerBg: style('header').backgroundColor,
        headerText: style('header').color,
        dot: getComputedStyle(dot).backgroundColor,
        title: style('#form-title').color,
        card: style('section.card').boxShadow,
        cardRadius: style('section.card').borderRadius,
        buttonBg: b.backgroundColor,
        buttonText: b.color,
        buttonRadius: b.borderRadius,
        footer: style('footer').color,
        label: style('.field-label').color,
        input: style('.field-input').borderColor,
      };
    });
    expect(colours).toEqual({
      headerBg: 'rgb(13, 29, 48)',
      headerText: 'rgb(255, 255, 255)',
      dot: 'rgb(52, 211, 153)',
      title: 'rgb(13, 29, 48)',
      card: 'rgba(19, 42, 68, 0.14) 0px 6px 24px -8px',
      cardRadius: '12px',
      buttonBg: 'rgb(27, 58, 91)',
      buttonText: 'rgb(255, 255, 255)',
      buttonRadius: '8px',
      // slate-600 rather than slate-400, which reads at only 2.6:1 on the page background.
      footer: 'rgb(71, 85, 105)',
      label: 'rgb(71, 85, 105)',
      input: 'rgb(203, 213, 225)',
    });
  });
});

function readCssName(): string {
  const html = readFileSync(join(PAGE_DIST, 'index.html'), 'utf8');
  return /\/assets\/(index-[\w-]{8}\.css)/.exec(html)![1]!;
}

describe('layout', () => {
  async function showResult(width: number) {
    const page = await openPage(fixture(), { width });
    await fillForm(page, VALID_FORM);
    await generateButton(page).click();
    await settle(page, 'generate_plan', 'resolve', SAMPLE_ANSWER);
    await page.locator('[data-card="result"]').waitFor();
    return page;
  }

  const tileRows = (page: Awaited<ReturnType<typeof showResult>>) =>
    page
      .locator('[data-card="result"] .grid > div')
      .evaluateAll((tiles) => new Set(tiles.map((t) => Math.round(t.getBoundingClientRect().top))).size);

  const columns = (page: Awaited<ReturnType<typeof showResult>>) =>
    page.evaluate(() => {
      const form = document.querySelector('section[aria-labelledby="form-title"]')!.getBoundingClientRect();
      const result = document.querySelector('[data-card="result"]')!.getBoundingClientRect();
      return { formWidth: form.width, sideBySide: result.left >= form.right, formTop: form.top, resultTop: result.top };
    });

  it.each([
    [767, 2],
    [768, 1],
    [1023, 1],
    [1024, 1],
  ])('at %ipx the figure tiles stand in %i row(s)', async (width, rows) => {
    const page = await showResult(width);
    expect(await tileRows(page)).toBe(rows);
  });

  it('stacks the form above the results below 1024px', async () => {
    const page = await showResult(1023);
    const c = await columns(page);
    expect(c.sideBySide).toBe(false);
    expect(c.resultTop).toBeGreaterThan(c.formTop);
  });

  it('puts the form in a 380px column beside the results from 1024px', async () => {
    const page = await showResult(1024);
    const c = await columns(page);
    expect(c).toMatchObject({ formWidth: 380, sideBySide: true, formTop: c.resultTop });
  });

  it('keeps header and footer in place while the main area scrolls', async () => {
    const page = await showResult(767);
    await page.getByRole('button', { name: '▶ 展开高级参数 (吊耳/卸扣/钢丝绳/风载)' }).click();
    const scrolled = await page.evaluate(() => {
      const main = document.querySelector('main')!;
      main.scrollTop = 10_000;
      return {
        scrolled: main.scrollTop > 0,
        header: document.querySelector('header')!.getBoundingClientRect().top,
        footer: document.querySelector('footer')!.getBoundingClientRect().bottom,
      };
    });
    expect(scrolled).toEqual({ scrolled: true, header: 0, footer: 780 });
    await screenshot(page, 'narrow-767-scrolled');
  });
});
