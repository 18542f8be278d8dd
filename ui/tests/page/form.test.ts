import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import {
  SAMPLE_ANSWER,
  VALID_FORM,
  callsOf,
  cardKinds,
  fillForm,
  generateButton,
  openPage,
  screenshot,
  settle,
  usePageFixture,
} from './harness';

const fixture = usePageFixture();

const SHOW_ADVANCED = '▶ 展开高级参数 (吊耳/卸扣/钢丝绳/风载)';
const HIDE_ADVANCED = '▼ 隐藏高级参数';

const errorText = (page: Page) => page.locator('[data-error-text]').textContent();
const sentPayloads = async (page: Page) =>
  (await callsOf(page, 'generate_plan')).map((c) => (c.args as { payload: unknown }).payload);

describe('the form', () => {
  it('offers every caption as the label of its control, with the placeholders and decimal hints', async () => {
    const page = await openPage(fixture());
    const fields = await page.locator('.field-input').evaluateAll((els) =>
      els.map((el) => ({
        label: (el as HTMLInputElement).labels?.[0]?.textContent,
        placeholder: el.getAttribute('placeholder'),
        inputMode: el.getAttribute('inputmode'),
      })),
    );
    expect(fields).toEqual([
      { label: '工程名称', placeholder: '例:某石化厂反应釜吊装', inputMode: null },
      { label: '吊件重量 (吨)', placeholder: null, inputMode: 'decimal' },
      { label: '起吊半径 (米)', placeholder: null, inputMode: 'decimal' },
      { label: '起吊高度 (米)', placeholder: null, inputMode: 'decimal' },
      { label: '场地约束 (选填)', placeholder: '例:西侧有 10kV 高压线 / 地面软基', inputMode: null },
      { label: '吊装方案类型', placeholder: null, inputMode: null },
    ]);
    expect(await page.locator('form').count()).toBe(0);
    expect(await page.locator('#form-title').textContent()).toBe('工况参数');
    expect(await page.getByText('填 5 个参数一键出方案 PDF').count()).toBe(1);
  });

  it('lists the options of every drop-down in order, with the advanced section closed at start', async () => {
    const page = await openPage(fixture());
    expect(await page.getByLabel('吊耳型号').count()).toBe(0);
    await page.getByRole('button', { name: SHOW_ADVANCED }).click();
    const options = (label: string) =>
      page.getByLabel(label).evaluate((s) => [...(s as HTMLSelectElement).options].map((o) => [o.value, o.text]));
    expect(await options('吊装方案类型')).toEqual([
      ['single_crane', '单机吊装 (最常用)'],
      ['dual_crane', '双机抬吊 (超重超长设备)'],
      ['single_rotate', '单机扳转 (石化塔器就位)'],
      ['direct_lift', '直接提升法 (液压提升系统)'],
      ['counterweight_method', '压重法 (边缘工况扩稳)'],
    ]);
    expect(await options('吊耳型号')).toEqual([
      ['LiftingZSDE', '轴式吊耳 (ZSDE)'],
      ['LiftingDBDELS', '单板端立式 (DBDELS)'],
      ['LiftingDBDEWS', '单板端卧式 (DBDEWS)'],
      ['LiftingCBBSDE', '侧板卜式 (CBBSDE)'],
      ['LiftingLWDE', '立卧式 (LWDE)'],
    ]);
    expect(await options('卸扣标准')).toEqual([
      ['shacklesG210', 'Crosby G210 (弓型带销)'],
      ['shacklesG209', 'Crosby G209 (D 型)'],
      ['shacklesGB', 'GB 标准'],
      ['shacklesGBD', 'GB D 型'],
      ['shacklesGBG', 'GB 弓型'],
      ['SHT3515G', 'SH/T 3515 石化弓型'],
      ['SHT3515D', 'SH/T 3515 石化 D 型'],
    ]);
    expect(await options('钢丝绳类型')).toEqual([
      ['6\u00d77', '6\u00d77 (硬)'],
      ['6\u00d719', '6\u00d719 (中)'],
      ['6\u00d737', '6\u00d737 (软 \u00b7 推荐)'],
      ['8\u00d719', '8\u00d719'],
      ['8\u00d737', '8\u00d737'],
    ]);
    expect(await page.getByLabel('钢丝绳类型').inputValue()).toBe('6\u00d737');
    expect(await page.getByRole('button', { name: HIDE_ADVANCED }).getAttribute('aria-expanded')).toBe('true');
    expect(await page.getByLabel('含工作风载 (安全系数 ×1.15)').isChecked()).toBe(false);
    // Drawn by the page, not the system theme: white, with its own chevron, as tall as a text box.
    const look = await page.evaluate(() => {
      const select = document.getElementById('field-scheme')!;
      const s = getComputedStyle(select);
      return {
        appearance: s.appearance,
        bg: s.backgroundColor,
        chevron: s.backgroundImage.startsWith('url("data:image/svg+xml'),
        padding: s.padding,
        height: select.getBoundingClientRect().height,
        textHeight: document.getElementById('field-project_name')!.getBoundingClientRect().height,
      };
    });
    expect(look).toEqual({
      appearance: 'none',
      bg: 'rgb(255, 255, 255)',
      chevron: true,
      padding: '8px 36px 8px 12px',
      height: look.textHeight,
      textHeight: 38,
    });
    await screenshot(page, 'form-advanced-open');
  });

  it('sends the ten members with the advanced defaults when the section was never opened', async () => {
    const page = await openPage(fixture());
    await fillForm(page, { ...VALID_FORM, project_name: '  反应釜 A  ', site_constraint: '' });
    await generateButton(page).click();
    const [payload] = await sentPayloads(page);
    expect(Object.keys(payload as object)).toEqual([
      'project_name', 'load_t', 'radius_m', 'lift_height_m', 'site_constraint',
      'scheme', 'with_wind', 'eye_type', 'shackle_standard', 'rope_type',
    ]);
    expect(payload).toEqual({
      project_name: '  反应釜 A  ',
      load_t: 42.5,
      radius_m: 12,
      lift_height_m: 30,
      site_constraint: '',
      scheme: 'single_crane',
      with_wind: false,
      eye_type: 'LiftingZSDE',
      shackle_standard: 'shacklesG210',
      rope_type: '6\u00d737',
    });
    expect((await callsOf(page, 'generate_plan'))[0]!.args).toEqual({ payload });
  });

  it('sends the chosen advanced values, also after the section is closed again, and keeps what was typed', async () => {
    const page = await openPage(fixture());
    await fillForm(page, { ...VALID_FORM, load_t: ' 12abc', radius_m: '.5', lift_height_m: '1e3', site_constraint: '西侧有高压线' });
    await page.getByLabel('吊装方案类型').selectOption('dual_crane');
    await page.getByRole('button', { name: SHOW_ADVANCED }).click();
    await page.getByLabel('吊耳型号').selectOption('LiftingLWDE');
    await page.getByLabel('卸扣标准').selectOption('SHT3515D');
    await page.getByLabel('钢丝绳类型').selectOption('8\u00d719');
    // A click on the text of the row toggles the box.
    await page.getByText('含工作风载 (安全系数 ×1.15)').click();
    await page.getByRole('button', { name: HIDE_ADVANCED }).click();
    await generateButton(page).click();
    expect((await sentPayloads(page))[0]).toMatchObject({
      load_t: 12,
      radius_m: 0.5,
      lift_height_m: 1000,
      site_constraint: '西侧有高压线',
      scheme: 'dual_crane',
      with_wind: true,
      eye_type: 'LiftingLWDE',
      shackle_standard: 'SHT3515D',
      rope_type: '8\u00d719',
    });
    expect(await page.getByLabel('吊件重量 (吨)').inputValue()).toBe(' 12abc');
    await page.getByRole('button', { name: SHOW_ADVANCED }).click();
    expect(await page.getByLabel('吊耳型号').inputValue()).toBe('LiftingLWDE');
  });

  it.each([
    ['an empty name and a bad load', { project_name: '', load_t: 'abc' }, '请填工程名称'],
    ['a name of ideographic spaces', { project_name: '\u3000 \u3000' }, '请填工程名称'],
    ['an empty load and radius', { load_t: '', radius_m: '' }, '吊件重量必须大于 0 吨'],
    ['a load of 0x10', { load_t: '0x10' }, '吊件重量必须大于 0 吨'],
    ['a full-width load', { load_t: '１２' }, '吊件重量必须大于 0 吨'],
    ['a negative radius', { radius_m: '-3' }, '起吊半径必须大于 0 米'],
    ['a zero height', { lift_height_m: '0' }, '起吊高度必须大于 0 米'],
  ])('with %s shows only the first failing check and sends nothing', async (_case, change, message) => {
    const page = await openPage(fixture());
    await fillForm(page, { ...VALID_FORM, ...change });
    await generateButton(page).click();
    expect(await errorText(page)).toBe(message);
    expect(await cardKinds(page)).toEqual(['error']);
    expect(await callsOf(page, 'generate_plan')).toEqual([]);
    expect(await generateButton(page).isEnabled()).toBe(true);
  });

  it('replaces the message on each press and leaves the boxes untouched', async () => {
    const page = await openPage(fixture());
    await generateButton(page).click();
    expect(await errorText(page)).toBe('请填工程名称');
    await fillForm(page, { project_name: '塔器' });
    await generateButton(page).click();
    expect(await errorText(page)).toBe('吊件重量必须大于 0 吨');
    expect(await page.locator('[data-card="error"]').count()).toBe(1);
    expect(await page.getByLabel('工程名称').inputValue()).toBe('塔器');
    await screenshot(page, 'check-failed');
  });

  it('does nothing on Enter in a box', async () => {
    const page = await openPage(fixture());
    await fillForm(page, VALID_FORM);
    await page.getByLabel('起吊高度 (米)').press('Enter');
    await page.waitForTimeout(100);
    expect(await callsOf(page, 'generate_plan')).toEqual([]);
    expect(await cardKinds(page)).toEqual(['empty']);
  });

  it('disables only the button while busy; edits then change only the next request', async () => {
    const page = await openPage(fixture());
    await fillForm(page, VALID_FORM);
    await generateButton(page).click();
    const button = generateButton(page);
    expect(await button.textContent()).toBe('系统计算中');
    expect(await button.isDisabled()).toBe(true);
    expect(await button.locator('svg').getAttribute('class')).toContain('animate-spin');
    // Polled: opacity fades in over the 150 ms transition.
    const look = () =>
      button.evaluate((b) => {
        const s = getComputedStyle(b);
        return { bg: s.backgroundColor, opacity: s.opacity, cursor: s.cursor };
      });
    await expect.poll(look).toEqual({ bg: 'rgb(27, 58, 91)', opacity: '0.5', cursor: 'not-allowed' });
    await fillForm(page, { load_t: '99' });
    expect(await page.getByLabel('吊件重量 (吨)').inputValue()).toBe('99');
    await settle(page, 'generate_plan', 'reject', '网络异常: 超时');
    await generateButton(page).click();
    const payloads = await sentPayloads(page);
    expect(payloads.map((p) => (p as { load_t: number }).load_t)).toEqual([42.5, 99]);
  });

  it('sends one request for two presses within one task, and takes the next press once it has settled', async () => {
    const page = await openPage(fixture());
    await fillForm(page, VALID_FORM);
    // Both presses land before the page renders, so the disabled button cannot stop the second.
    const pressTwice = () =>
      page.evaluate(() => {
        const button = [...document.querySelectorAll('button')].find((b) => b.textContent?.includes('生成吊装方案'))!;
        button.click();
        button.click();
      });
    await pressTwice();
    expect(await sentPayloads(page)).toHaveLength(1);
    await settle(page, 'generate_plan', 'resolve', SAMPLE_ANSWER);
    await page.locator('[data-card="result"]').waitFor();
    await pressTwice();
    expect(await sentPayloads(page)).toHaveLength(2);
  });

  it('sends an infinite measure as null and shows the bridge rejection', async () => {
    const page = await openPage(fixture());
    await fillForm(page, { ...VALID_FORM, load_t: 'Infinity', lift_height_m: '1e999' });
    await generateButton(page).click();
    const [payload] = await sentPayloads(page);
    expect(payload).toMatchObject({ load_t: null, lift_height_m: null });
    const rejection = 'invalid args `payload` for command `generate_plan`: invalid type: null, expected f64';
    await settle(page, 'generate_plan', 'reject', rejection);
    await page.locator('[data-card="error"]').waitFor();
    expect(await errorText(page)).toBe(rejection);
  });

  it('reaches every control with the keyboard in reading order', async () => {
    const page = await openPage(fixture());
    await page.getByRole('button', { name: SHOW_ADVANCED }).click();
    await page.locator('body').click({ position: { x: 5, y: 300 } });
    const order: string[] = [];
    for (let i = 0; i < 12; i++) {
      await page.keyboard.press('Tab');
      order.push(
        await page.evaluate(() => {
          const el = document.activeElement as HTMLElement;
          return (el as HTMLInputElement).labels?.[0]?.textContent?.trim() || el.textContent?.trim() || el.tagName;
        }),
      );
    }
    expect(order).toEqual([
      '工程名称', '吊件重量 (吨)', '起吊半径 (米)', '起吊高度 (米)', '场地约束 (选填)', '吊装方案类型',
      HIDE_ADVANCED, '吊耳型号', '卸扣标准', '钢丝绳类型', '含工作风载 (安全系数 ×1.15)', '生成吊装方案 PDF',
    ]);
  });

  it('shows the focus halo on a text box and on the button, with no browser outline', async () => {
    const page = await openPage(fixture());
    await page.getByLabel('工程名称').focus();
    const field = () =>
      page.getByLabel('工程名称').evaluate((el) => {
        const s = getComputedStyle(el);
        return { border: s.borderColor, shadow: s.boxShadow, outline: s.outlineColor, offset: s.outlineOffset };
      });
    await expect.poll(field).toEqual({
      border: 'rgb(27, 58, 91)',
      shadow: 'rgba(27, 58, 91, 0.2) 0px 0px 0px 2px, rgba(0, 0, 0, 0.05) 0px 1px 2px 0px',
      outline: 'rgba(0, 0, 0, 0)',
      offset: '2px',
    });
    await generateButton(page).click();
    await expect.poll(() => generateButton(page).evaluate((el) => getComputedStyle(el).boxShadow)).toBe('rgba(27, 58, 91, 0.4) 0px 0px 0px 2px, rgba(19, 42, 68, 0.14) 0px 6px 24px -8px');
  });
});
