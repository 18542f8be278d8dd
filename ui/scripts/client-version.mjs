// The client's version, handed to the page's build by the native build: the version CMake stamps
// into the executable (VEXO_VERSION_OVERRIDE included), so the page and the program never differ.
const PATTERN = /^\d+\.\d+\.\d+$/;

// What the page tests build with; their cases expect it.
export const TEST_CLIENT_VERSION = '1.0.0';

export function readClientVersion(env) {
  const value = env.VEXO_CLIENT_VERSION;
  if (value === undefined || value === '') {
    return { ok: false, error: 'VEXO_CLIENT_VERSION is not set (the native build hands over its version, e.g. 1.0.0)' };
  }
  if (!PATTERN.test(value)) {
    return { ok: false, error: `VEXO_CLIENT_VERSION must look like X.Y.Z, got ${JSON.stringify(value)}` };
  }
  return { ok: true, value };
}
