import { describe, expect, it } from 'vitest';
import { TEST_CLIENT_VERSION, readClientVersion } from '../../scripts/client-version.mjs';

describe('readClientVersion', () => {
  it.each(['1.0.0', '1.0.1', '12.34.567', TEST_CLIENT_VERSION])('accepts %j', (value) => {
    expect(readClientVersion({ VEXO_CLIENT_VERSION: value })).toEqual({ ok: true, value });
  });

  it.each([
    [undefined, /not set/],
    ['', /not set/],
    ['1.0', /X\.Y\.Z/],
    ['1.0.0.0', /X\.Y\.Z/],
    ['v1.0.0', /X\.Y\.Z/],
    ['1.0.0 ', /X\.Y\.Z/],
    ['1.0.0-rc1', /X\.Y\.Z/],
  ])('refuses %j', (value, error) => {
    const result = readClientVersion({ VEXO_CLIENT_VERSION: value });
    expect(result.ok).toBe(false);
    expect(result.error).toMatch(error);
  });
});
