// The one check of the page's service base address, used by the build and by the tests. The
// page keeps its own copy of the address; it is fixed at build time and, like the native
// build's, must be https with a host (and port) and the path exactly /api, without a trailing
// slash, query or fragment.
const PATTERN = /^https:\/\/[^\s/?#]+\/api$/;

// What the test build uses unless VEXO_SERVICE_BASE says otherwise.
export const TEST_SERVICE_BASE = 'https://plans.kelvaro.test:8443/api';

export function readServiceBase(env) {
  const value = env.VEXO_SERVICE_BASE;
  if (value === undefined || value === '') {
    return { ok: false, error: 'VEXO_SERVICE_BASE is not set (expected e.g. https://127.0.0.1:47380/api)' };
  }
  if (!PATTERN.test(value)) {
    return {
      ok: false,
      error: `VEXO_SERVICE_BASE must be an https address whose path is exactly /api (no trailing slash), got ${JSON.stringify(value)}`,
    };
  }
  return { ok: true, value };
}
