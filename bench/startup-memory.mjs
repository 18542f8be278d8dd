// Start-up time and memory of vexo-client against its fair floor and the old bare window.
// Run through bench/run, which provides the display and the arguments:
//   node bench/startup-memory.mjs BUILD_DIR PAGE_DIST RUNS [--save NAME] [--baseline NAME]...
// One warm-up round, then RUNS rounds of three programs, in turn, each under a D-Bus session of
// its own (dbus-run-session, as on a desktop; without one every program starts dbus-launch on its
// UI thread): vexo-client; the fair floor (bench-bare-window --floor: the client's web context and
// settings, the same page files compressed as the client embeds them, decompressed when asked for
// through a vexo:// scheme, a bridge with replies); the old bare window (WebKit's defaults, the
// page inlined as one string).
// "first bridge message" is the time from spawning to the page's first bridge message, the same
// event for the client and the floor, taken by the step tracer (startup_trace.c) preloaded into
// both; the old bare window reports its first call itself. For vexo-client the moment the first
// start-up query connects to a loopback stand-in of the service (the tracer's connect) is reported
// beside it.
// A run more than STALL_MS slower than its program's median is a stall: counted and shown apart,
// and left out of the medians.
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, readFileSync, writeFileSync, mkdtempSync, mkdirSync, readdirSync, rmSync } from 'node:fs';
import https from 'node:https';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { childProcess, helperProcesses, programMemory } from './process-memory.mjs';
import { BARE, FLOOR, loadResult, median, printTable, saveResult, summarise } from './results-table.mjs';

const [buildDir, distDir, runsText = '11', ...options] = process.argv.slice(2);
const runs = Number(runsText);
if (!Number.isInteger(runs) || runs < 1) {
  console.error(`bench: RUNS must be a positive whole number, got '${runsText}'`);
  process.exit(2);
}
let saveName = null;
const baselines = [];
for (let i = 0; i < options.length; i += 2) {
  const [option, value] = [options[i], options[i + 1]];
  if (!value || !/^[A-Za-z0-9._-]+$/.test(value)) {
    console.error(`bench: ${option} needs a NAME of letters, digits, '.', '_' or '-'`);
    process.exit(2);
  }
  if (option === '--save') saveName = value;
  else if (option === '--baseline') baselines.push(value);
  else {
    console.error(`bench: unknown option ${option}`);
    process.exit(2);
  }
}
const here = path.dirname(new URL(import.meta.url).pathname);
const resultsDir = path.join(here, 'results');
if (baselines.length === 0 && saveName !== 'before' && existsSync(path.join(resultsDir, 'before.json'))) {
  baselines.push('before');
}
for (const name of baselines) {
  if (!existsSync(path.join(resultsDir, `${name}.json`))) {
    console.error(`bench: no saved result ${name} in bench/results`);
    process.exit(2);
  }
}

const SETTLE_MS = 3000;
const START_TIMEOUT_MS = 30_000;
const STALL_MS = 250;
const UNTRACED = 'vexo-client untraced, at first connect';
const tracer = path.join(buildDir, 'bench/libbench-startup-trace.so');
if (!existsSync(tracer)) {
  console.error('bench: build bench-startup-trace first');
  process.exit(2);
}

const cache = readFileSync(path.join(buildDir, 'CMakeCache.txt'), 'utf8');
const serviceBase = /^VEXO_SERVICE_BASE:STRING=(.*)$/m.exec(cache)[1];
const servicePort = Number(new URL(serviceBase).port || 443);

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The page as one HTML text: script and style sheet inlined, for loading from a string.
function inlinePage(folder) {
  let html = readFileSync(path.join(distDir, 'index.html'), 'utf8');
  html = html.replace(/<script([^>]*)\ssrc="([^"]+)"([^>]*)><\/script>/g, (_, a, src) => {
    const code = readFileSync(path.join(distDir, src), 'utf8').replaceAll('</script', '<\\/script');
    return `<script type="module">${code}</script>`;
  });
  html = html.replace(/<link[^>]*rel="stylesheet"[^>]*href="([^"]+)"[^>]*>/g, (_, href) =>
    `<style>${readFileSync(path.join(distDir, href), 'utf8')}</style>`);
  const file = path.join(folder, 'page.html');
  writeFileSync(file, html);
  return file;
}

// The page's files for the floor: each compressed as the client embeds them (Brotli, quality 11,
// window 22), with a manifest of their decompressed sizes.
function compressPage(folder) {
  const out = path.join(folder, 'floor-page');
  const lines = [];
  const walk = (relative) => {
    for (const entry of readdirSync(path.join(distDir, relative), { withFileTypes: true })) {
      const name = path.posix.join(relative, entry.name);
      if (entry.isDirectory()) {
        walk(name);
        continue;
      }
      const bytes = readFileSync(path.join(distDir, name));
      mkdirSync(path.dirname(path.join(out, name)), { recursive: true });
      writeFileSync(path.join(out, `${name}.br`), zlib.brotliCompressSync(bytes, {
        params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_LGWIN]: 22 },
      }));
      lines.push(`/${name} ${bytes.length}`);
    }
  };
  walk('');
  writeFileSync(path.join(out, 'manifest.txt'), `${lines.join('\n')}\n`);
  return out;
}

const alive = (pid) => {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
};

// Ends the program, then its D-Bus session ends with it; waits for its helpers too, so that no
// run overlaps the next.
async function stop(session, programPid, helpers) {
  const ended = () => session.exitCode !== null || session.signalCode !== null;
  if (programPid && alive(programPid)) process.kill(programPid, 'SIGTERM');
  for (let i = 0; i < 50 && !ended(); i++) await sleep(100);
  if (programPid && alive(programPid)) process.kill(programPid, 'SIGKILL');
  if (!ended()) session.kill('SIGTERM');
  for (let i = 0; i < 50 && helpers.some((h) => alive(h.pid)); i++) await sleep(100);
  for (const helper of helpers.filter((h) => alive(h.pid))) process.kill(helper.pid, 'SIGKILL');
}

const removeFolder = (folder) => rmSync(folder, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });

function startService() {
  let waiting = null;
  const server = https.createServer({
    cert: readFileSync(path.join(buildDir, 'dev-ca/server.pem')),
    key: readFileSync(path.join(buildDir, 'dev-ca/server.key')),
  }, (request, response) => {
    response.writeHead(200, { 'Content-Type': 'application/json' });
    response.end(request.url.endsWith('/version') ? '{"latest":"1.0.0"}' : '{}');
  });
  server.on('connection', () => {
    if (waiting) {
      waiting(Date.now());
      waiting = null;
    }
  });
  server.on('error', (error) => {
    console.error(`bench: cannot serve the service address 127.0.0.1:${servicePort}: ${error.message}`);
    process.exit(1);
  });
  return new Promise((resolve) => server.listen(servicePort, '127.0.0.1', () => resolve({
    server,
    nextCall: () => new Promise((r) => { waiting = r; }),
  })));
}

const PROGRAMS = {
  'vexo-client': { exe: 'vexo-client', args: () => [], traced: true },
  [FLOOR]: { exe: 'bench/bench-bare-window', args: (page) => ['--floor', page.floor], traced: true },
  [BARE]: { exe: 'bench/bench-bare-window', args: (page) => [page.inlined] },
  // Without the tracer, so timed where the service sees it: its first connection. Beside the
  // traced client's first connect, this is what the tracer costs.
  [UNTRACED]: { exe: 'vexo-client', args: () => [], atConnect: true },
};

// Follows the tracer's lines on `stream`: resolves `events[step]` with the first one's time.
function followTrace(stream, steps) {
  const events = {};
  const waiters = Object.fromEntries(steps.map((step) => [step, new Promise((r) => { events[step] = r; })]));
  let text = '';
  stream.on('data', (chunk) => {
    text += chunk;
    let newline;
    while ((newline = text.indexOf('\n')) >= 0) {
      const line = text.slice(0, newline);
      text = text.slice(newline + 1);
      const match = /^trace (\S+) (\S+)/.exec(line);
      if (match && events[match[2]]) {
        events[match[2]](Number(match[1]));
        delete events[match[2]];
      }
    }
  });
  return waiters;
}

async function measure(program, service, page, scratch) {
  // Every run starts from an empty profile; the cache folder (shader and font caches besides the
  // web views' own) is shared and warmed by a first round, as on a user's machine.
  const home = mkdtempSync(path.join(scratch, 'run-'));
  const env = { ...process.env, XDG_DATA_HOME: home, XDG_CACHE_HOME: path.join(scratch, 'cache') };
  const { exe, args, traced } = PROGRAMS[program];
  const command = ['--', ...(traced ? ['env', `LD_PRELOAD=${tracer}`] : []), path.join(buildDir, exe), ...args(page)];
  const serviceCall = PROGRAMS[program].atConnect ? service.nextCall() : null;
  const started = Date.now();
  const session = spawn('dbus-run-session', command, { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let firstMessage;
  let connected = null;
  if (traced) {
    const events = followTrace(session.stderr, ['bridge-call-arrived', 'service-connect']);
    firstMessage = events['bridge-call-arrived'];
    if (program === 'vexo-client') connected = events['service-connect'];
  } else if (PROGRAMS[program].atConnect) {
    session.stderr.resume();
    session.stdout.resume();
    firstMessage = serviceCall;
  } else {
    session.stderr.resume();
    firstMessage = new Promise((resolve) => {
      session.stdout.on('data', (chunk) => {
        const match = /first-call (\d+)/.exec(String(chunk));
        if (match) resolve(Number(match[1]));
      });
    });
  }
  const at = await Promise.race([firstMessage, sleep(START_TIMEOUT_MS).then(() => null)]);
  const connectAt = connected && at !== null ? await Promise.race([connected, sleep(5000).then(() => null)]) : null;
  const programPid = childProcess(session.pid, path.basename(exe));
  let result = null;
  let helpers = programPid ? helperProcesses(programPid) : [];
  if (at !== null && programPid) {
    await sleep(SETTLE_MS);
    helpers = helperProcesses(programPid);
    result = { startMs: at - started, ...programMemory(programPid, helpers) };
    if (connectAt !== null) result.connectMs = connectAt - started;
  }
  await stop(session, programPid, helpers);
  removeFolder(home);
  return result;
}

// Stalls apart: runs more than STALL_MS slower than the program's median of all its runs.
function withoutStalls(list) {
  if (list.length === 0) return { kept: list, stalls: [] };
  const middle = median(list.map((r) => r.startMs));
  return {
    kept: list.filter((r) => r.startMs <= middle + STALL_MS),
    stalls: list.filter((r) => r.startMs > middle + STALL_MS).map((r) => r.startMs),
  };
}

const load = () => os.loadavg()[0].toFixed(2);
const loadBefore = load();
const scratch = mkdtempSync(path.join(os.tmpdir(), 'vexo-bench-'));
const page = { inlined: inlinePage(scratch), floor: compressPage(scratch) };
const service = await startService();
const runsOf = Object.fromEntries(Object.keys(PROGRAMS).map((name) => [name, []]));
for (let i = 0; i <= runs; i++) {
  // Alternating runs share whatever the machine is doing. Round 0 only warms the caches.
  for (const program of Object.keys(PROGRAMS)) {
    const result = await measure(program, service, page, scratch);
    if (!result) console.error(`${program}: run ${i} never reached the first bridge message`);
    else if (i > 0) runsOf[program].push(result);
  }
}
service.server.close();
removeFolder(scratch);

let commit = '';
try {
  commit = execFileSync('git', ['-C', here, 'rev-parse', '--short', 'HEAD'], { encoding: 'utf8' }).trim();
} catch {
  // not a git checkout
}
const split = Object.fromEntries(Object.entries(runsOf).map(([name, list]) => [name, withoutStalls(list)]));
const current = {
  name: saveName ?? 'this run',
  date: new Date().toISOString().slice(0, 16).replace('T', ' '),
  load: `${loadBefore}→${load()}`,
  commit,
  runs,
  programs: Object.fromEntries(Object.entries(split).map(([name, { kept, stalls }]) => {
    const summary = summarise(kept);
    if (summary) {
      summary.stalls = stalls;
      const starts = kept.map((r) => r.startMs);
      summary.spread = [Math.min(...starts), Math.max(...starts)];
      const connects = kept.filter((r) => r.connectMs !== undefined);
      if (connects.length > 0) {
        summary.connectMs = median(connects.map((r) => r.connectMs));
        summary.messageToConnectMs = median(connects.map((r) => r.connectMs - r.startMs));
      }
    }
    return [name, summary];
  })),
  raw: runsOf,
};
if (saveName) saveResult(path.join(resultsDir, `${saveName}.json`), current);
printTable([...baselines.map((name) => loadResult(path.join(resultsDir, `${name}.json`))), current], SETTLE_MS);
