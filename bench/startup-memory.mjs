// Start-up time and memory of vexo-client against bare WebKitGTK windows showing the same page.
// Run through bench/run, which provides the display and the arguments:
//   node bench/startup-memory.mjs BUILD_DIR PAGE_DIST RUNS [--save NAME] [--baseline NAME]...
// One warm-up round, then RUNS rounds of three programs, in turn: vexo-client; the bare window with the client's web context and
// settings (what the settings save); the bare window with WebKit's defaults.
// "first script" is the time from spawning the process to the page's first command call: for
// vexo-client the moment the first start-up query opens its TCP connection to a loopback
// stand-in of the service (before TLS, so the handshake and the loading of the root certificates
// are not counted), for the bare windows the moment their stub bridge receives the call.
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, readFileSync, writeFileSync, mkdtempSync, rmSync } from 'node:fs';
import https from 'node:https';
import os from 'node:os';
import path from 'node:path';
import { helperProcesses, programMemory } from './process-memory.mjs';
import { BARE, loadResult, printTable, saveResult, summarise } from './results-table.mjs';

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

const alive = (pid) => {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
};

// Ends the program and waits for its helpers too, so that no run overlaps the next.
async function stop(child, helpers) {
  child.kill('SIGTERM');
  for (let i = 0; i < 50 && child.exitCode === null && child.signalCode === null; i++) await sleep(100);
  if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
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
  'vexo-client': { exe: 'vexo-client', args: () => [] },
  'bare window, client settings': { exe: 'bench/bench-bare-window', args: (page) => ['--client-settings', page] },
  [BARE]: { exe: 'bench/bench-bare-window', args: (page) => [page] },
};

async function measure(program, service, pageFile, scratch) {
  // Every run starts from an empty profile; the cache folder (shader and font caches besides the
  // web views' own) is shared and warmed by a first round, as on a user's machine.
  const home = mkdtempSync(path.join(scratch, 'run-'));
  const env = { ...process.env, XDG_DATA_HOME: home, XDG_CACHE_HOME: path.join(scratch, 'cache') };
  const { exe, args } = PROGRAMS[program];
  const started = Date.now();
  let firstCall;
  let child;
  if (program === 'vexo-client') {
    firstCall = service.nextCall();
    child = spawn(path.join(buildDir, exe), args(pageFile), { env, stdio: 'ignore' });
  } else {
    child = spawn(path.join(buildDir, exe), args(pageFile), { env, stdio: ['ignore', 'pipe', 'ignore'] });
    firstCall = new Promise((resolve) => {
      child.stdout.on('data', (chunk) => {
        const match = /first-call (\d+)/.exec(String(chunk));
        if (match) resolve(Number(match[1]));
      });
    });
  }
  const at = await Promise.race([firstCall, sleep(START_TIMEOUT_MS).then(() => null)]);
  let result = null;
  let helpers = helperProcesses(child.pid);
  if (at !== null) {
    await sleep(SETTLE_MS);
    helpers = helperProcesses(child.pid);
    result = { startMs: at - started, ...programMemory(child.pid, helpers) };
  }
  await stop(child, helpers);
  removeFolder(home);
  return result;
}

const load = () => os.loadavg()[0].toFixed(2);
const loadBefore = load();
const scratch = mkdtempSync(path.join(os.tmpdir(), 'vexo-bench-'));
const pageFile = inlinePage(scratch);
const service = await startService();
const runsOf = Object.fromEntries(Object.keys(PROGRAMS).map((name) => [name, []]));
for (let i = 0; i <= runs; i++) {
  // Alternating runs share whatever the machine is doing. Round 0 only warms the caches.
  for (const program of Object.keys(PROGRAMS)) {
    const result = await measure(program, service, pageFile, scratch);
    if (!result) console.error(`${program}: run ${i} never reached the first script`);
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
const current = {
  name: saveName ?? 'this run',
  date: new Date().toISOString().slice(0, 16).replace('T', ' '),
  load: `${loadBefore}→${load()}`,
  commit,
  runs,
  programs: Object.fromEntries(Object.entries(runsOf).map(([name, list]) => [name, summarise(list)])),
  raw: runsOf,
};
if (saveName) saveResult(path.join(resultsDir, `${saveName}.json`), current);
printTable([...baselines.map((name) => loadResult(path.join(resultsDir, `${name}.json`))), current], SETTLE_MS);
