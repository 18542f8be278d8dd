// The client's own version, read from the one place it is set: the native project's
// `project(... VERSION x.y.z ...)` in CMakeLists.txt, which also stamps the executable.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const CMAKE_LISTS = fileURLToPath(new URL('../../CMakeLists.txt', import.meta.url));

export function readClientVersion(text = readFileSync(CMAKE_LISTS, 'utf8')) {
  const match = /^project\([^)]*\bVERSION\s+(\d+\.\d+\.\d+)\b/m.exec(text);
  if (!match) throw new Error('CMakeLists.txt: no project(... VERSION x.y.z) found');
  return match[1];
}
