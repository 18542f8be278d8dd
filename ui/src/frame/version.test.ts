import { describe, expect, it } from 'vitest';
import { badgeVersion, footerVersion } from './version';

describe('version badge and footer', () => {
  it.each([
    [undefined, null, '1.0.0'],
    [{ latest: '1.0.0' }, null, '1.0.0'],
    [{ latest: '1.1.0' }, '1.1.0', '1.1.0'],
    [{ latest: '0.9.0' }, '0.9.0', '0.9.0'],
    [{ latest: '1.0.0 ' }, '1.0.0 ', '1.0.0 '],
    [{}, null, '1.0.0'],
    [{ latest: '' }, null, ''],
    [{ latest: 1.1 }, null, '1.0.0'],
    ['1.1.0', null, '1.0.0'],
    [null, null, '1.0.0'],
  ])('answer %j: badge %j, footer %j', (answer, badge, footer) => {
    expect(badgeVersion(answer)).toBe(badge);
    expect(footerVersion(answer)).toBe(footer);
  });
});
