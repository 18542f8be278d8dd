import { describe, expect, it } from 'vitest';
import { TEST_SERVICE_BASE, readServiceBase } from '../../scripts/service-base.mjs';

describe('readServiceBase', () => {
  it.each([
    'https://plans.example.test/api',
    'https://127.0.0.1:47380/api',
    TEST_SERVICE_BASE,
  ])('accepts %j', (value) => {
    expect(readServiceBase({ VEXO_SERVICE_BASE: value })).toEqual({ ok: true, value });
  });

  it.each([
    [undefined, /not set/],
    ['', /not set/],
    ['http://plans.example.test/api', /exactly \/api/],
    ['https://plans.example.test/api/', /exactly \/api/],
    ['https://plans.example.test/v2/api', /exactly \/api/],
    ['https://plans.example.test/API', /exactly \/api/],
    ['https:///api', /exactly \/api/],
    ['https://plans.example.test?x=/api', /exactly \/api/],
    ['https://plans example.test/api', /exactly \/api/],
  ])('refuses %j', (value, error) => {
    const result = readServiceBase({ VEXO_SERVICE_BASE: value });
    expect(result.ok).toBe(false);
    expect(result.error).toMatch(error);
  });
});
