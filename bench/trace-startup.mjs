// Where vexo-client's start-up time goes. Run through bench/trace-startup:
//   node bench/trace-startup.mjs BUILD_DIR RUNS
// Each run spawns the client in a D-Bus session of its own (dbus-run-session, as on a desktop)
// with the step tracer (startup_trace.c) preloaded into the client alone, waits until the first
// start-up query connects to the service address (nothing listens there: the connection attempt
// is the end of start-up) and stops it. Prints per step the median time after spawning.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { childProcess } from './process-memory.mjs';
import { median } from './results-table.mjs';

const [buildDir, runsText = '7'] = process.argv.slice(2);
const runs = Number(runsText);
if (!Number.isInteger(runs) || runs < 1) {
  console.error(`bench: RUNS must be a positive whole number, got '${runsText}'`);
  process.exit(2);
}
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// One run: the traced steps as [{ at (ms after spawn), step, detail }].
async function traceOnce(scratch) {
  const home = mkdtempSync(path.join(scratch, 'run-'));
  const env = { ...process.env, XDG_DATA_HOME: home, XDG_CACHE_HOME: path.join(scratch, 'cache') };
  const spawned = Date.now();
  const child = spawn('dbus-run-session', ['--', 'env',
    `LD_PRELOAD=${path.join(buildDir, 'bench/libbench-startup-trace.so')}`, path.join(buildDir, 'vexo-client')],
  { env, stdio: ['ignore', 'ignore', 'pipe'] });
  const steps = [];
  let text = '';
  const connected = new Promise((resolve) => {
    child.stderr.on('data', (chunk) => {
      text += chunk;
      let newline;
      while ((newline = text.indexOf('\n')) >= 0) {
        const line = text.slice(0, newline);
        text = text.slice(newline + 1);
        const match = /^trace (\S+) (\S+) ?(.*)$/.exec(line);
        if (!match) continue;
        steps.push({ at: Number(match[1]) - spawned, step: match[2], detail: match[3] });
        if (match[2] === 'service-connect') resolve();
      }
    });
  });
  await Promise.race([connected, sleep(30_000)]);
  await sleep(300);
  const client = childProcess(child.pid, 'vexo-client');
  if (client) process.kill(client, 'SIGTERM');
  await sleep(1000);
  if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
  rmSync(home, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
  return steps;
}

// Names a step within its run: repeated steps are counted ("thread-started #3"), page files are
// named by path.
function label(step, seen) {
  let name = `${step.step} ${step.detail}`.trim();
  if (step.step === 'page-file-asked') name = `page-file-asked ${new URL(step.detail).pathname}`;
  if (['load-uri', 'service-connect', 'libraries-loaded'].includes(step.step)) name = step.step;
  seen.set(name, (seen.get(name) ?? 0) + 1);
  return seen.get(name) > 1 ? `${name} #${seen.get(name)}` : name;
}

const scratch = mkdtempSync(path.join(os.tmpdir(), 'vexo-trace-'));
await traceOnce(scratch); // warms the caches, not counted
const byLabel = new Map();
for (let i = 0; i < runs; i++) {
  const seen = new Map();
  for (const step of await traceOnce(scratch)) {
    const name = label(step, seen);
    if (!byLabel.has(name)) byLabel.set(name, []);
    byLabel.get(name).push(step.at);
  }
}
rmSync(scratch, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });

const rows = [...byLabel.entries()]
  .map(([name, times]) => ({ name, runs: times.length, at: median(times), min: Math.min(...times), max: Math.max(...times) }))
  .sort((a, b) => a.at - b.at);
console.log(`\nvexo-client start-up steps, ${runs} runs after one warm-up (load ${os.loadavg()[0].toFixed(2)}); ms after spawn`);
console.log('| step | runs | median | min | max |');
console.log('|---|---|---|---|---|');
for (const row of rows) {
  console.log(`| ${row.name} | ${row.runs} | ${row.at.toFixed(1)} | ${row.min.toFixed(1)} | ${row.max.toFixed(1)} |`);
}
