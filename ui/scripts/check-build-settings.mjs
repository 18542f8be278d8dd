// Fails the build early, with a readable message, when the service base is unusable.
import { readServiceBase } from './service-base.mjs';

const result = readServiceBase(process.env);
if (!result.ok) {
  console.error(`page build: ${result.error}`);
  process.exit(1);
}
