import { describe, expect, it } from 'vitest';
import { displayFigure, displayRated, oneDecimal } from './display';

describe('displayFigure', () => {
  it.each([
    [50, '50'],
    [12.5, '12.5'],
    [41.7, '41.7'],
    [0.1 + 0.2, '0.30000000000000004'],
    [0.000001, '0.000001'],
    [1e-7, '1e-7'],
    [1e20, '100000000000000000000'],
    [1e21, '1e+21'],
    [-3, '-3'],
    ['约 50', '约 50'],
    [null, '—'],
    [undefined, '—'],
    [true, '—'],
    [{}, '—'],
  ])('shows %j as %j', (value, expected) => {
    expect(displayFigure(value)).toBe(expected);
  });
});

describe('oneDecimal', () => {
  it.each([
    [30, '30.0'],
    [12.25, '12.3'],
    [12.2, '12.2'],
    [1.45, '1.4'],
    [0.05, '0.1'],
    [0.15, '0.1'],
    [2.5, '2.5'],
    [0.25, '0.3'],
    [-12.25, '-12.3'],
    [-1.45, '-1.4'],
    [-30, '-30.0'],
    [0, '0.0'],
    [99.95, '100.0'],
    [1e21, '1000000000000000000000.0'],
    [-1.5e22, '-15000000000000000000000.0'],
  ])('rounds %d to %j', (value, expected) => {
    expect(oneDecimal(value)).toBe(expected);
  });

  it('shows a non-number rated figure as a dash', () => {
    expect(displayRated('30')).toBe('—');
    expect(displayRated(undefined)).toBe('—');
  });
});
