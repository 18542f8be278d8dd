// The page keeps its own copy of the service base address; it is fixed at build time
// and must be an https address whose path ends in /api (no trailing slash).
const PATTERN = /^https:\/\/[^\s/?#]+(\/[^\s?#]*)?\/api$/;

export function readServiceBase(env) {
  const value = env.VEXO_SERVICE_BASE;
  if (value === undefined || value === '') {
    return { ok: false, error: 'VEXO_SERVICE_BASE is not set (expected e.g. https://127.0.0.1:47380/api)' };
  }
  if (!PATTERN.test(value)) {
    return {
      ok: false,
      error: `VEXO_SERVICE_BASE must be an https address ending in /api without a trailing slash, got ${JSON.stringify(value)}`,
    };
  }
  return { ok: true, value };
}
