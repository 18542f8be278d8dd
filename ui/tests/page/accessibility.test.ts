import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import axe from 'axe-core';
import {
  SAMPLE_ANSWER,
  VALID_FORM,
  fillForm,
  generateButton,
  openPage,
  settle,
  usePageFixture,
  type OpenOptions,
} from './harness';

const fixture = usePageFixture();

interface Finding {
  id: string;
  impact: string | null;
  help: string;
  targets: string[];
}

// Runs axe-core over the whole document as it is now; returns the violations that a screen-reader
// or keyboard user would meet head-on (impact serious or critical).
async function blockingViolations(page: Page): Promise<Finding[]> {
  await page.addScriptTag({ content: axe.source });
  const findings = await page.evaluate(async () => {
    const engine = (window as unknown as { axe: typeof axe }).axe;
    const result = await engine.run(document, { resultTypes: ['violations'] });
    return result.violations.map((v) => ({
      id: v.id,
      impact: v.impact ?? null,
      help: v.help,
      targets: v.nodes.map((n) => n.target.join(' ')),
    }));
  });
  return findings.filter((f) => f.impact === 'serious' || f.impact === 'critical');
}

async function pressGenerate(page: Page, form: Partial<Record<string, string>>) {
  await fillForm(page, form);
  await generateButton(page).click();
}

async function answered(page: Page, answer: unknown) {
  await pressGenerate(page, VALID_FORM);
  await settle(page, 'generate_plan', 'resolve', answer);
  await page.locator('[data-card="result"]').waitFor();
}

interface PageState {
  name: string;
  open?: OpenOptions;
  reach(page: Page): Promise<void>;
}

// One failed check per measure and the name, each with the error card it shows.
const FORM_ERRORS: PageState[] = (
  [
    ['error: no project name', { project_name: '' }],
    ['error: no load', { load_t: '' }],
    ['error: no radius', { radius_m: '0' }],
    ['error: no lift height', { lift_height_m: '-3' }],
  ] as const
).map(([name, change]) => ({
  name,
  reach: async (page: Page) => {
    await pressGenerate(page, { ...VALID_FORM, ...change });
    await page.locator('[data-card="error"]').waitFor();
  },
}));

const STATES: PageState[] = [
  { name: 'empty', reach: async () => {} },
  {
    name: 'empty, advanced section open',
    reach: (p) => p.getByRole('button', { name: /展开高级参数/ }).click(),
  },
  ...FORM_ERRORS,
  {
    name: 'progress',
    reach: async (p) => {
      await pressGenerate(p, VALID_FORM);
      await p.locator('[data-card="progress"]').waitFor();
    },
  },
  { name: 'result with alternatives', reach: (p) => answered(p, SAMPLE_ANSWER) },
  { name: 'result without alternatives', reach: (p) => answered(p, { ...SAMPLE_ANSWER, alternatives: [] }) },
  {
    name: 'error card of a failed call',
    reach: async (p) => {
      await pressGenerate(p, VALID_FORM);
      await settle(p, 'generate_plan', 'reject', '网络异常 / 请检查网络后重试: operation timed out');
      await p.locator('[data-card="error"]').waitFor();
    },
  },
  {
    name: 'failed check above an earlier result',
    reach: async (p) => {
      await answered(p, SAMPLE_ANSWER);
      await pressGenerate(p, { project_name: '' });
      await p.locator('[data-card="error"]').waitFor();
    },
  },
  {
    name: 'version badge shown',
    open: { script: { fetch_version: { resolve: { latest: '1.1.0' } } } },
    reach: (p) => p.locator('[data-badge]').waitFor(),
  },
];

describe('accessibility audit (axe-core)', () => {
  it.each(STATES.map((s) => [s.name, s] as const))('%s: no serious or critical violation', async (_name, state) => {
    const page = await openPage(fixture(), state.open);
    await state.reach(page);
    // Past every transition, so that colours are measured as they end up.
    await page.waitForTimeout(200);
    expect(await blockingViolations(page)).toEqual([]);
  });

  it('finds a violation when there is one, so a clean report means something', async () => {
    const page = await openPage(fixture());
    await page.evaluate(() => {
      const field = document.getElementById('field-load_t')!;
      field.removeAttribute('id');
      const faint = document.createElement('p');
      faint.textContent = '浅色文字';
      faint.style.color = '#eef0f4';
      document.querySelector('main')!.append(faint);
    });
    const ids = (await blockingViolations(page)).map((f) => f.id).sort();
    expect(ids).toEqual(['color-contrast', 'label']);
  });
});
