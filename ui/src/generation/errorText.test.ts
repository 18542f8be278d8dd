import { describe, expect, it } from 'vitest';
import { errorText } from './errorText';

describe('errorText', () => {
  it.each([
    ['网络异常: timeout', '网络异常: timeout'],
    ['', ''],
    [new Error('bridge gone'), 'bridge gone'],
    [{ message: '服务错误' }, '服务错误'],
    [{ message: '' }, ''],
    [{ message: 7 }, '7'],
    [{ message: null }, '生成失败 / 请稍后重试'],
    [{ message: undefined }, '生成失败 / 请稍后重试'],
    [{ detail: 'x' }, '生成失败 / 请稍后重试'],
    [null, '生成失败 / 请稍后重试'],
    [undefined, '生成失败 / 请稍后重试'],
    [42, '生成失败 / 请稍后重试'],
  ])('shows %j as %j', (reason, expected) => {
    expect(errorText(reason)).toBe(expected);
  });
});
