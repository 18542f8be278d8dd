import { describe, expect, it } from 'vitest';
import { readPlanAnswer } from './planAnswer';

describe('readPlanAnswer', () => {
  it('reads a well-formed answer', () => {
    const view = readPlanAnswer({
      pdf_url: '/plans/1.pdf',
      picked: { manufacturer: '三一', model: 'STC800', type: '汽车吊', max_lift_t: 80, chosen_boom_m: 33.5, rated_at_r_t: 30, safety_margin_pct: 41.7 },
      alternatives: [{ manufacturer: '徐工', model: 'XCT75', max_lift_t: 75, margin_pct: 35 }],
    });
    expect(view).toEqual({
      pdfUrl: '/plans/1.pdf',
      picked: { title: '三一 STC800', type: '汽车吊', maxLift: '80', boom: '33.5', rated: '30.0', margin: '41.7' },
      alternatives: [{ manufacturer: '徐工', model: 'XCT75', maxLift: '75', margin: '35' }],
    });
  });

  it.each([[null], ['text'], [[1, 2]], [42]])('shows dashes when picked is %j', (picked) => {
    const view = readPlanAnswer({ pdf_url: 'x', picked, alternatives: null });
    expect(view.picked).toEqual({ title: '—', type: '—', maxLift: '—', boom: '—', rated: '—', margin: '—' });
    expect(view.alternatives).toEqual([]);
  });

  it('treats anything but a list as no alternatives and reads odd rows defensively', () => {
    expect(readPlanAnswer({ alternatives: { a: 1 } }).alternatives).toEqual([]);
    expect(readPlanAnswer({ alternatives: [null] }).alternatives).toEqual([
      { manufacturer: '—', model: '—', maxLift: '—', margin: '—' },
    ]);
  });

  it('builds the title from whichever name parts exist', () => {
    expect(readPlanAnswer({ picked: { model: 'QY50' } }).picked.title).toBe('QY50');
  });

  it('has no address when pdf_url is not a text', () => {
    expect(readPlanAnswer({ pdf_url: 5 }).pdfUrl).toBeNull();
    expect(readPlanAnswer(null).pdfUrl).toBeNull();
  });
});
