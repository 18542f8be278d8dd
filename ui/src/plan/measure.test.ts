import { describe, expect, it } from 'vitest';
import { readMeasure, trimName } from './measure';

describe('readMeasure', () => {
  it.each([
    ['12abc', 12],
    [' 12', 12],
    ['.5', 0.5],
    ['5.', 5],
    ['1e3', 1000],
    ['1E-2', 0.01],
    ['1e', 1],
    ['1e+', 1],
    ['+7', 7],
    ['-3', -3],
    ['0', 0],
    ['0x10', 0],
    ['1,5', 1],
    ['1_000', 1],
    ['12.5.6', 12.5],
    ['\t\n\v\f\r 8', 8],
    ['\u00a08', 8],
    ['\u30008', 8],
    ['\ufeff8', 8],
    ['\u2003\u20288', 8],
    ['Infinity', Infinity],
    ['+Infinityx', Infinity],
    ['-Infinity', -Infinity],
    ['1e999', Infinity],
  ])('reads %j as %d', (text, expected) => {
    expect(readMeasure(text)).toBe(expected);
  });

  it.each([[''], ['abc'], ['.'], ['-'], ['e5'], ['infinity'], ['１２'], ['\u200b12'], ['x12']])(
    'reads %j as no value',
    (text) => {
      expect(readMeasure(text)).toBeNaN();
    },
  );

  it('keeps the sign of a negative zero, which is not greater than 0', () => {
    expect(Object.is(readMeasure('-0'), -0)).toBe(true);
  });
});

describe('trimName', () => {
  it.each([
    ['  工程 A  ', '工程 A'],
    ['\u3000\u3000', ''],
    ['\u00a0\ufeff\t名\n', '名'],
    ['   ', ''],
  ])('trims %j to %j', (name, expected) => {
    expect(trimName(name)).toBe(expected);
  });
});
