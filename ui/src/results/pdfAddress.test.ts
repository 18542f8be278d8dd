import { describe, expect, it } from 'vitest';
import { pdfAddress } from './pdfAddress';

const base = 'https://plans.example.test:8443/api';

describe('pdfAddress', () => {
  it.each([
    ['https://cdn.example.test/p.pdf', 'https://cdn.example.test/p.pdf'],
    ['http://cdn.example.test/p.pdf', 'http://cdn.example.test/p.pdf'],
    ['httpfoo', 'httpfoo'],
    ['/static/plans/1.pdf', 'https://plans.example.test:8443/static/plans/1.pdf'],
    ['plans/1.pdf', 'https://plans.example.test:8443plans/1.pdf'],
    ['HTTPS://x/p.pdf', 'https://plans.example.test:8443HTTPS://x/p.pdf'],
    ['', 'https://plans.example.test:8443'],
  ])('opens %j at %j', (url, expected) => {
    expect(pdfAddress(url, base)).toBe(expected);
  });
});
