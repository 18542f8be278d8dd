import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import {
  SAMPLE_ANSWER,
  VALID_FORM,
  fillForm,
  generateButton,
  openPage,
  screenshot,
  settle,
  usePageFixture,
} from './harness';

const fixture = usePageFixture();

// The window's minimum inner size.
const MIN_WINDOW = { width: 940, height: 640 };

// How far the card lies inside the visible part of the main area: true when wholly visible.
const cardInView = (page: Page, kind: string) =>
  page.evaluate((k) => {
    const card = document.querySelector(`[data-card="${k}"]`);
    const main = document.querySelector('main');
    if (!card || !main) return false;
    const c = card.getBoundingClientRect();
    const m = main.getBoundingClientRect();
    return c.top >= m.top - 1 && c.bottom <= m.bottom + 1;
  }, kind);

const mainScrollTop = (page: Page) => page.locator('main').evaluate((m) => m.scrollTop);

// Records how the page asks for cards to be scrolled into view.
function recordScrollRequests() {
  const requests: unknown[] = [];
  const original = Element.prototype.scrollIntoView;
  Element.prototype.scrollIntoView = function (this: Element, options?: boolean | ScrollIntoViewOptions) {
    requests.push({ card: this.getAttribute('data-card'), options });
    original.call(this, options);
  };
  Object.assign(window, { __scrollRequests: requests });
}
const scrollRequests = (page: Page) =>
  page.evaluate(() => (window as unknown as { __scrollRequests: unknown[] }).__scrollRequests);

async function openSmall(page: Promise<Page>) {
  const opened = await page;
  await opened.emulateMedia({ reducedMotion: 'reduce' });
  return opened;
}

describe('the result column in the one-column layout', () => {
  it('starts below the visible part of the main area at the minimum window size', async () => {
    const page = await openPage(fixture(), MIN_WINDOW);
    expect(await cardInView(page, 'empty')).toBe(false);
  });

  it.each([
    ['progress', async () => {}],
    ['result', async (p: Page) => settle(p, 'generate_plan', 'resolve', SAMPLE_ANSWER)],
    ['error', async (p: Page) => settle(p, 'generate_plan', 'reject', '网络异常 / 请检查网络后重试: timed out')],
  ] as const)('brings the %s card into view after a press', async (kind, outcome) => {
    const page = await openSmall(openPage(fixture(), MIN_WINDOW));
    await fillForm(page, VALID_FORM);
    await generateButton(page).click();
    await outcome(page);
    await page.locator(`[data-card="${kind}"]`).waitFor();
    await expect.poll(() => cardInView(page, kind)).toBe(true);
    await screenshot(page, `small-window-${kind}`);
  });

  it('brings the error card of a failed check into view, again on every press', async () => {
    const page = await openSmall(openPage(fixture(), MIN_WINDOW));
    await fillForm(page, { ...VALID_FORM, load_t: 'abc' });
    await generateButton(page).click();
    await expect.poll(() => cardInView(page, 'error')).toBe(true);
    await page.locator('main').evaluate((m) => m.scrollTo(0, 0));
    await generateButton(page).click();
    await expect.poll(() => cardInView(page, 'error')).toBe(true);
  });

  it('scrolls smoothly, and at once when the user asks for reduced motion', async () => {
    for (const [motion, behavior] of [['no-preference', 'smooth'], ['reduce', 'auto']] as const) {
      const page = await openPage(fixture(), MIN_WINDOW);
      await page.emulateMedia({ reducedMotion: motion });
      await page.evaluate(recordScrollRequests);
      await fillForm(page, { ...VALID_FORM, project_name: '' });
      await generateButton(page).click();
      await page.locator('[data-card="error"]').waitFor();
      // The request comes from an effect after the card's render: wait for it, then it is the only one.
      await expect.poll(() => scrollRequests(page)).toEqual([{ card: 'error', options: { block: 'nearest', behavior } }]);
      await expect.poll(() => cardInView(page, 'error')).toBe(true);
    }
  });

  it('leaves the scroll position alone when form and results stand side by side', async () => {
    const page = await openPage(fixture(), { width: 1024, height: 640 });
    await page.evaluate(recordScrollRequests);
    await fillForm(page, VALID_FORM);
    await generateButton(page).click();
    await settle(page, 'generate_plan', 'resolve', SAMPLE_ANSWER);
    await page.locator('[data-card="result"]').waitFor();
    expect(await scrollRequests(page)).toEqual([]);
    expect(await mainScrollTop(page)).toBe(0);
  });

  it('does not move when the error card is dismissed', async () => {
    const page = await openSmall(openPage(fixture(), MIN_WINDOW));
    await fillForm(page, { ...VALID_FORM, project_name: '' });
    await generateButton(page).click();
    await expect.poll(() => cardInView(page, 'error')).toBe(true);
    await page.evaluate(recordScrollRequests);
    await page.getByRole('button', { name: '关闭错误 / 修改参数重试' }).click();
    await page.locator('[data-card="empty"]').waitFor();
    expect(await scrollRequests(page)).toEqual([]);
  });
});

const LONG = 'X'.repeat(200);
const LONG_ANSWER = {
  ...SAMPLE_ANSWER,
  picked: { ...SAMPLE_ANSWER.picked, model: LONG, type: `T${LONG}` },
  alternatives: [
    { manufacturer: '中联', model: `M${LONG}`, max_lift_t: 100, margin_pct: 38.2 },
    { manufacturer: '徐工', model: 'XCA100', max_lift_t: `9${'9'.repeat(120)}`, margin_pct: 36 },
  ],
};

// Every element whose box sticks out of the card, header or footer it belongs to, and whether
// anything scrolls sideways.
const overflow = (page: Page) =>
  page.evaluate(() => {
    const outside: string[] = [];
    for (const box of document.querySelectorAll('[data-card], header, footer')) {
      const b = box.getBoundingClientRect();
      for (const el of box.querySelectorAll('*')) {
        const r = el.getBoundingClientRect();
        if (r.width === 0) continue;
        if (r.left < b.left - 0.5 || r.right > b.right + 0.5) outside.push(`${el.tagName} ${el.textContent?.slice(0, 20)}`);
      }
    }
    const main = document.querySelector('main')!;
    const root = document.documentElement;
    return {
      outside,
      mainSideways: main.scrollWidth > main.clientWidth,
      pageSideways: root.scrollWidth > root.clientWidth,
    };
  });

describe('long unbroken texts', () => {
  it.each([
    ['the minimum window', MIN_WINDOW],
    ['the two-column layout', { width: 1180, height: 780 }],
  ] as const)('wrap inside their cards in %s; nothing scrolls sideways', async (_name, size) => {
    const page = await openPage(fixture(), { ...size, script: { fetch_version: { resolve: { latest: `1.${'0'.repeat(200)}` } } } });
    await page.locator('[data-badge]').waitFor();
    await fillForm(page, VALID_FORM);
    await generateButton(page).click();
    await settle(page, 'generate_plan', 'resolve', LONG_ANSWER);
    await page.locator('[data-card="alternatives"]').waitFor();
    expect(await overflow(page)).toEqual({ outside: [], mainSideways: false, pageSideways: false });
    expect(await page.locator('[data-card="result"] h2').textContent()).toBe(`三一 ${LONG}`);
    await screenshot(page, `long-texts-${size.width}`);
  });

  it('wrap inside the error card', async () => {
    const page = await openPage(fixture(), MIN_WINDOW);
    await fillForm(page, VALID_FORM);
    await generateButton(page).click();
    await settle(page, 'generate_plan', 'reject', `https://plans.example/${'a'.repeat(300)}`);
    await page.locator('[data-card="error"]').waitFor();
    expect(await overflow(page)).toEqual({ outside: [], mainSideways: false, pageSideways: false });
  });

  it('keep the badge within the header', async () => {
    const page = await openPage(fixture(), { ...MIN_WINDOW, script: { fetch_version: { resolve: { latest: LONG } } } });
    const badge = page.locator('[data-badge]');
    await badge.waitFor();
    const [b, h] = await Promise.all([badge.boundingBox(), page.locator('header').boundingBox()]);
    expect(b!.x).toBeGreaterThanOrEqual(h!.x);
    expect(b!.x + b!.width).toBeLessThanOrEqual(h!.x + h!.width);
    expect(b!.y + b!.height).toBeLessThanOrEqual(h!.y + h!.height);
    expect(await badge.textContent()).toBe(`新版 V${LONG} 可用`);
  });
});

describe('the generate button pressed from the keyboard', () => {
  const focusedText = (page: Page) => page.evaluate(() => document.activeElement?.textContent ?? null);

  it.each([['Enter'], ['Space']] as const)('keeps the focus through the request (%s)', async (key) => {
    const page = await openPage(fixture());
    await fillForm(page, VALID_FORM);
    await generateButton(page).focus();
    await page.keyboard.press(key);
    await page.locator('[data-card="progress"]').waitFor();
    expect(await focusedText(page)).toBe('系统计算中');
    // A second press while busy starts nothing.
    await page.keyboard.press(key);
    await settle(page, 'generate_plan', 'resolve', SAMPLE_ANSWER);
    await page.locator('[data-card="result"]').waitFor();
    expect(await focusedText(page)).toBe('生成吊装方案 PDF');
    // Tab goes on from the button, to the PDF button, not back to the top of the page.
    await page.keyboard.press('Tab');
    expect(await focusedText(page)).toBe(' 打开完整方案 PDF');
  });

  it('gets the focus back when the error card is dismissed from the keyboard', async () => {
    const page = await openPage(fixture());
    await generateButton(page).focus();
    await page.keyboard.press('Enter');
    await page.locator('[data-card="error"]').waitFor();
    await page.keyboard.press('Tab');
    expect(await focusedText(page)).toBe('关闭错误 / 修改参数重试');
    await page.keyboard.press('Enter');
    await page.locator('[data-card="empty"]').waitFor();
    expect(await focusedText(page)).toBe('生成吊装方案 PDF');
  });

  it('looks the same while busy as a disabled button: brand colour at half opacity, not-allowed cursor', async () => {
    const page = await openPage(fixture());
    await fillForm(page, VALID_FORM);
    await generateButton(page).focus();
    await page.keyboard.press('Enter');
    const button = generateButton(page);
    expect(await button.getAttribute('aria-disabled')).toBe('true');
    await button.hover();
    await expect
      .poll(() =>
        button.evaluate((b) => {
          const s = getComputedStyle(b);
          return { bg: s.backgroundColor, opacity: s.opacity, cursor: s.cursor };
        }),
      )
      .toEqual({ bg: 'rgb(27, 58, 91)', opacity: '0.5', cursor: 'not-allowed' });
  });
});
