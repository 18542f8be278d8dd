import { describe, expect, it } from 'vitest';
import * as gen from './generation';

const answer = { pdf_url: '/p.pdf', picked: {}, alternatives: [] };

describe('generation state', () => {
  it('shows only the empty card at start', () => {
    expect(gen.visibleCards(gen.INITIAL_GENERATION)).toEqual({ empty: true, progress: false, error: false, result: false });
  });

  it('finishes a success in one update with the last stage and no progress card', () => {
    const busy = gen.reachStage(gen.startRequest(gen.INITIAL_GENERATION), 2);
    const done = gen.succeed(busy, answer);
    expect(done).toMatchObject({ busy: false, stage: 4, result: answer, hasResult: true, error: null });
    expect(gen.visibleCards(done)).toEqual({ empty: false, progress: false, error: false, result: true });
  });

  it('keeps an earlier result under a failed check and brings it back alone on dismiss', () => {
    const shown = gen.succeed(gen.startRequest(gen.INITIAL_GENERATION), answer);
    const withError = gen.checkFailed(shown, '请填工程名称');
    expect(gen.visibleCards(withError)).toEqual({ empty: false, progress: false, error: true, result: true });
    expect(gen.visibleCards(gen.clearError(withError))).toEqual({ empty: false, progress: false, error: false, result: true });
  });

  it('clears result and error when a request starts', () => {
    const withError = gen.checkFailed(gen.succeed(gen.INITIAL_GENERATION, answer), 'x');
    expect(gen.startRequest(withError)).toMatchObject({ busy: true, stage: 0, hasResult: false, error: null });
  });

  it('treats an empty failure text as no error', () => {
    const failed = gen.fail(gen.startRequest(gen.INITIAL_GENERATION), '');
    expect(gen.visibleCards(failed)).toEqual({ empty: true, progress: false, error: false, result: false });
  });

  it('ignores a stage change once the request has settled', () => {
    const failed = gen.fail(gen.startRequest(gen.INITIAL_GENERATION), 'boom');
    expect(gen.reachStage(failed, 3)).toBe(failed);
  });
});
