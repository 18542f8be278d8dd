// The client's version, handed to the page's build by the native build: the version CMake stamps
// into the executable (VEXO_VERSION_OVERRIDE included), so the page and the program never differ.
import { readBuildSetting } from './build-setting.mjs';

const PATTERN = /^\d+\.\d+\.\d+$/;

// What the page tests build with; their cases expect it.
export const TEST_CLIENT_VERSION = '1.0.0';

export function readClientVersion(env) {
  return readBuildSetting(env, 'VEXO_CLIENT_VERSION', PATTERN, {
    example: 'the native build hands over its version, e.g. 1.0.0',
    expected: 'three numbers, X.Y.Z',
  });
}
