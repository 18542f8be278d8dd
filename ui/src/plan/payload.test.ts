import { describe, expect, it } from 'vitest';
import { buildPayload } from './payload';
import { INITIAL_FORM, type FormRecord } from './formRecord';

const valid: FormRecord = { ...INITIAL_FORM, project_name: ' 反应釜 ', load_t: '12', radius_m: '8.5', lift_height_m: '20' };
const messageFor = (change: Partial<FormRecord>) => {
  const result = buildPayload({ ...valid, ...change });
  return result.ok ? null : result.message;
};

describe('buildPayload', () => {
  it('sends ten members in order, free texts untrimmed and advanced defaults', () => {
    const result = buildPayload({ ...valid, site_constraint: ' 高压线 ' });
    expect(result.ok).toBe(true);
    if (!result.ok) return;
    expect(Object.keys(result.payload)).toEqual([
      'project_name', 'load_t', 'radius_m', 'lift_height_m', 'site_constraint',
      'scheme', 'with_wind', 'eye_type', 'shackle_standard', 'rope_type',
    ]);
    expect(result.payload).toEqual({
      project_name: ' 反应釜 ', load_t: 12, radius_m: 8.5, lift_height_m: 20, site_constraint: ' 高压线 ',
      scheme: 'single_crane', with_wind: false, eye_type: 'LiftingZSDE', shackle_standard: 'shacklesG210',
      rope_type: '6\u00d737',
    });
  });

  it('stops at the first failing check, in order', () => {
    expect(messageFor({ project_name: '', load_t: 'abc' })).toBe('请填工程名称');
    expect(messageFor({ project_name: '\u3000 ', load_t: '' })).toBe('请填工程名称');
    expect(messageFor({ load_t: '', radius_m: '' })).toBe('吊件重量必须大于 0 吨');
    expect(messageFor({ radius_m: '0', lift_height_m: '0' })).toBe('起吊半径必须大于 0 米');
    expect(messageFor({ lift_height_m: '-0' })).toBe('起吊高度必须大于 0 米');
  });

  it.each([[''], ['abc'], ['0'], ['-3'], ['0x10'], ['１２'], ['-0']])('rejects the load %j', (load) => {
    expect(messageFor({ load_t: load })).toBe('吊件重量必须大于 0 吨');
  });

  it('lets an infinite measure through; JSON carries it as null', () => {
    const result = buildPayload({ ...valid, load_t: '1e999' });
    expect(result.ok).toBe(true);
    if (!result.ok) return;
    expect(JSON.parse(JSON.stringify(result.payload)).load_t).toBeNull();
  });
});
