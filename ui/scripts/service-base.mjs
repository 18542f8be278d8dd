// The one check of the page's service base address, used by the build and by the tests. The
// page keeps its own copy of the address; it is fixed at build time and, like the native
// build's, must be https with a host (and port) and the path exactly /api, without a trailing
// slash, query or fragment.
import { readBuildSetting } from './build-setting.mjs';

const PATTERN = /^https:\/\/[^\s/?#]+\/api$/;

// What the test build uses unless VEXO_SERVICE_BASE says otherwise.
export const TEST_SERVICE_BASE = 'https://plans.kelvaro.test:8443/api';

export function readServiceBase(env) {
  return readBuildSetting(env, 'VEXO_SERVICE_BASE', PATTERN, {
    example: 'expected e.g. https://127.0.0.1:47380/api',
    expected: 'an https address whose path is exactly /api (no trailing slash)',
  });
}
