// Runs every page test: a test build, the logic tests, then the browser tests of the build.
// The test build goes to dist-test/ so that ui/dist (what the executable embeds) is never
// replaced by a build with a test address.
import { spawnSync } from 'node:child_process';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { TEST_CLIENT_VERSION } from './client-version.mjs';
import { TEST_SERVICE_BASE, readServiceBase } from './service-base.mjs';

const uiRoot = join(dirname(fileURLToPath(import.meta.url)), '..');
const base = readServiceBase({ VEXO_SERVICE_BASE: process.env.VEXO_SERVICE_BASE || TEST_SERVICE_BASE });
if (!base.ok) {
  console.error(`page tests: ${base.error}`);
  process.exit(1);
}
// The cases expect the test version, whatever the environment says.
const env = { ...process.env, VEXO_SERVICE_BASE: base.value, VEXO_CLIENT_VERSION: TEST_CLIENT_VERSION, PAGE_DIST: 'dist-test' };
const bin = (name) => join(uiRoot, 'node_modules', '.bin', name);
const run = (command, args) => spawnSync(command, args, { cwd: uiRoot, env, stdio: 'inherit' }).status ?? 1;

console.log(`page tests: service base ${env.VEXO_SERVICE_BASE}`);
if (run(bin('tsc'), ['--noEmit']) !== 0) process.exit(1);
if (run(bin('vite'), ['build', '--outDir', 'dist-test', '--emptyOutDir', '--logLevel', 'warn']) !== 0) process.exit(1);

const unit = run(bin('vitest'), ['run']);
const page = run(bin('vitest'), ['run', '--config', 'vitest.page.config.ts']);
process.exit(unit !== 0 || page !== 0 ? 1 : 0);
