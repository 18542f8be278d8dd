// Fails the build early, with a readable message, when the service base or the version it is
// handed is unusable.
import { readClientVersion } from './client-version.mjs';
import { readServiceBase } from './service-base.mjs';

for (const result of [readServiceBase(process.env), readClientVersion(process.env)]) {
  if (!result.ok) {
    console.error(`page build: ${result.error}`);
    process.exit(1);
  }
}
