// Start of the Windows program against the bare WebView2 host, both under wine against the
// stand-in runtime. Run through bench/windows-start, which provides the display and the prefix:
//   node bench/windows-start.mjs BUILD_DIR ROUNDS warm|fresh WORK_DIR [TEMPLATE_PREFIX]
// One warm-up round, then ROUNDS rounds of both programs, the order swapped every round. Each run
// has a helper of its own (whose Chromium starts while wine starts the program, as in the tests);
// the time is from spawning wine to the helper's "message" line, the page's first web message
// (its first command call), the same moment for both programs.
//   warm   every run in one prefix whose wineserver the caller keeps running
//   fresh  every run in a new copy of TEMPLATE_PREFIX, with no wineserver running: what a first
//          start of the program on that system costs, wine's own start included
import { execFileSync, spawn } from 'node:child_process';
import { closeSync, cpSync, existsSync, mkdirSync, openSync, readFileSync, rmSync } from 'node:fs';
import path from 'node:path';
import { performance } from 'node:perf_hooks';

const [buildDir, roundsText = '10', mode = 'warm', workDir, template] = process.argv.slice(2);
const rounds = Number(roundsText);
if (!buildDir || !workDir || !Number.isInteger(rounds) || rounds < 1 || !['warm', 'fresh'].includes(mode)) {
  console.error('usage: node bench/windows-start.mjs BUILD_DIR ROUNDS warm|fresh WORK_DIR [TEMPLATE_PREFIX]');
  process.exit(2);
}
if (mode === 'fresh' && !template) {
  console.error('bench: fresh runs need the template prefix');
  process.exit(2);
}
const here = path.dirname(new URL(import.meta.url).pathname);
const helperScript = path.join(here, '..', 'tests', 'webview2-stand-in', 'helper', 'stand-in-helper.mjs');
const runtime = path.join(buildDir, 'tests', 'webview2-stand-in', 'runtime', 'EmbeddedBrowserWebView.dll');
const programs = [
  { name: 'Kelvaro (vexo-client.exe)', exe: path.join(buildDir, 'vexo-client.exe') },
  { name: 'bare WebView2 host', exe: path.join(buildDir, 'bench', 'bench-bare-webview2-host.exe') },
];
for (const file of [runtime, ...programs.map((program) => program.exe)]) {
  if (!existsSync(file)) {
    console.error(`bench: ${file} is missing; build the windows preset's vexo-client, vexo_stand_in_runtime and bench-bare-webview2-host`);
    process.exit(2);
  }
}

const START_LIMIT_MS = 90_000;
const END_LIMIT_MS = 20_000;
const SETTLE_MS = 1500;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const windowsPath = (file) => `Z:${file.replaceAll('/', '\\')}`;

// The runtime where the SDK's loader looks for a fixed one: EBWebView\x64 below the folder named.
const runtimeFolder = path.join(workDir, 'runtime');
mkdirSync(path.join(runtimeFolder, 'EBWebView', 'x64'), { recursive: true });
cpSync(runtime, path.join(runtimeFolder, 'EBWebView', 'x64', 'EmbeddedBrowserWebView.dll'));

// Resolves with the first line that matches, or null when the process ends or the time is up.
function lineOf(child, pattern, limitMs) {
  return new Promise((resolve) => {
    let partial = '';
    const done = (value) => {
      clearTimeout(timer);
      child.stdout.off('data', onData);
      child.off('exit', onExit);
      resolve(value);
    };
    const onData = (text) => {
      const lines = (partial + text).split('\n');
      partial = lines.pop();
      for (const line of lines) {
        const match = line.match(pattern);
        if (match) return done(match);
      }
      return undefined;
    };
    const onExit = () => done(null);
    const timer = setTimeout(() => done(null), limitMs);
    child.stdout.setEncoding('utf8').on('data', onData);
    child.once('exit', onExit);
  });
}

function ended(child, limitMs) {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve(true);
  return new Promise((resolve) => {
    const timer = setTimeout(() => resolve(false), limitMs);
    child.once('exit', () => {
      clearTimeout(timer);
      resolve(true);
    });
  });
}

async function stop(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  child.kill('SIGTERM');
  if (!(await ended(child, END_LIMIT_MS))) {
    child.kill('SIGKILL');
    await ended(child, END_LIMIT_MS);
  }
}

let runNumber = 0;
async function oneRun(program) {
  runNumber += 1;
  const env = { ...process.env, WINEDEBUG: '-all', WINEARCH: 'win64', WINEDLLOVERRIDES: 'mscoree,mshtml=' };
  let prefix = null;
  if (mode === 'fresh') {
    prefix = path.join(workDir, `prefix-${runNumber}`);
    cpSync(template, prefix, { recursive: true, verbatimSymlinks: true });
    env.WINEPREFIX = prefix;
  }
  const helperLog = path.join(workDir, `helper-${runNumber}.err`);
  const appLog = path.join(workDir, `program-${runNumber}.err`);
  const helperErr = openSync(helperLog, 'w');
  const helper = spawn(process.execPath, [helperScript, '--artifacts', path.join(workDir, `helper-${runNumber}`)], {
    stdio: ['ignore', 'pipe', helperErr],
  });
  closeSync(helperErr);
  const address = await lineOf(helper, /^helper (\S+)$/, 30_000);
  let ms = null;
  if (address) {
    env.WEBVIEW2_BROWSER_EXECUTABLE_FOLDER = windowsPath(runtimeFolder);
    env.VEXO_WEBVIEW2_STAND_IN = address[1];
    const messageSeen = lineOf(helper, /^message$/, START_LIMIT_MS);
    const started = performance.now();
    const appErr = openSync(appLog, 'w');
    const app = spawn('wine', [program.exe], { cwd: path.dirname(program.exe), env, stdio: ['ignore', 'ignore', appErr] });
    closeSync(appErr);
    if (await messageSeen) ms = performance.now() - started;
    await stop(app);
  }
  // The helper ends by itself once the program's connection closes.
  if (!(await ended(helper, END_LIMIT_MS))) await stop(helper);
  if (prefix) {
    try {
      execFileSync('wineserver', ['-k'], { env, stdio: 'ignore', timeout: 30_000 });
    } catch {
      // no wineserver left to end
    }
    rmSync(prefix, { recursive: true, force: true });
  }
  if (ms === null) {
    // What the program and the helper said, for the failure in the table.
    const tail = (file) => (existsSync(file) ? readFileSync(file, 'utf8') : '').trim().split('\n').slice(-5).join('\n  ');
    console.error(`bench: ${program.name}: no first web message (run ${runNumber})\n  ${tail(appLog)}\n  ${tail(helperLog)}`);
  }
  for (const file of [helperLog, appLog, path.join(workDir, `helper-${runNumber}`)]) {
    rmSync(file, { recursive: true, force: true });
  }
  await sleep(SETTLE_MS);
  return ms;
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

for (const program of programs) await oneRun(program); // warm-up, not counted
const times = programs.map(() => []);
const failures = programs.map(() => 0);
for (let round = 0; round < rounds; round++) {
  const order = round % 2 === 0 ? [0, 1] : [1, 0];
  for (const index of order) {
    const ms = await oneRun(programs[index]);
    if (ms === null) failures[index] += 1;
    else times[index].push(ms);
  }
}

const format = (ms) => (ms === undefined || Number.isNaN(ms) ? 'n/a' : `${(ms / 1000).toFixed(3)} s`);
console.log(`Start to the page's first web message under wine (stand-in runtime, ${mode === 'warm' ? 'warm wineserver, one prefix' : 'a new prefix each run, wineserver not running'}), ${rounds} rounds alternating`);
console.log('');
console.log('| program | median | fastest | slowest | runs | failed |');
console.log('|---|---|---|---|---|---|');
programs.forEach((program, index) => {
  const list = times[index];
  console.log(`| ${program.name} | ${format(median(list))} | ${format(Math.min(...list))} | ${format(Math.max(...list))} | ${list.length} | ${failures[index]} |`);
});
if (times[0].length && times[1].length) {
  console.log(`| ratio (Kelvaro / bare host) | ${(median(times[0]) / median(times[1])).toFixed(3)}× | | | | |`);
}
process.exit(failures.some(Boolean) ? 1 : 0);
