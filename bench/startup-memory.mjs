// Start-up time and memory of vexo-client against a bare WebKitGTK window showing the same page.
// Run through bench/run, which provides the display and the arguments:
//   node bench/startup-memory.mjs BUILD_DIR PAGE_DIST RUNS
// "first script" is the time from spawning the process to the page's first command call: for
// vexo-client the moment the first start-up query opens its TCP connection to a loopback
// stand-in of the service (before TLS, so the handshake and the loading of the root certificates
// are not counted), for the bare window the moment its stub bridge receives the call.
import { spawn } from 'node:child_process';
import { readFileSync, readdirSync, writeFileSync, mkdtempSync } from 'node:fs';
import https from 'node:https';
import os from 'node:os';
import path from 'node:path';

const [buildDir, distDir, runsText = '5'] = process.argv.slice(2);
const runs = Number(runsText);
const SETTLE_MS = 3000;
const START_TIMEOUT_MS = 30_000;

const cache = readFileSync(path.join(buildDir, 'CMakeCache.txt'), 'utf8');
const serviceBase = /^VEXO_SERVICE_BASE:STRING=(.*)$/m.exec(cache)[1];
const servicePort = Number(new URL(serviceBase).port || 443);

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The page as one HTML text: script and style sheet inlined, for loading from a string.
function inlinePage() {
  let html = readFileSync(path.join(distDir, 'index.html'), 'utf8');
  html = html.replace(/<script([^>]*)\ssrc="([^"]+)"([^>]*)><\/script>/g, (_, a, src) => {
    const code = readFileSync(path.join(distDir, src), 'utf8').replaceAll('</script', '<\\/script');
    return `<script type="module">${code}</script>`;
  });
  html = html.replace(/<link[^>]*rel="stylesheet"[^>]*href="([^"]+)"[^>]*>/g, (_, href) =>
    `<style>${readFileSync(path.join(distDir, href), 'utf8')}</style>`);
  const file = path.join(mkdtempSync(path.join(os.tmpdir(), 'vexo-bench-')), 'page.html');
  writeFileSync(file, html);
  return file;
}

function rssKiB(pid) {
  try {
    const status = readFileSync(`/proc/${pid}/status`, 'utf8');
    return Number(/^VmRSS:\s+(\d+)/m.exec(status)?.[1] ?? 0);
  } catch {
    return 0;
  }
}

// Web view helper processes started by `pid`, by name.
function helperRss(pid) {
  const totals = { web: 0, network: 0 };
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8').trim();
      const [, name, rest] = /^\d+ \((.*)\) (.*)$/.exec(stat);
      const parent = Number(rest.split(' ')[1]);
      if (parent !== pid) continue;
      if (name.startsWith('WebKitWebProces')) totals.web += rssKiB(Number(entry));
      if (name.startsWith('WebKitNetworkPr')) totals.network += rssKiB(Number(entry));
    } catch {
      // the process ended meanwhile
    }
  }
  return totals;
}

async function stop(child) {
  child.kill('SIGTERM');
  for (let i = 0; i < 50 && child.exitCode === null && child.signalCode === null; i++) await sleep(100);
  if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
}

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
  return new Promise((resolve) => server.listen(servicePort, '127.0.0.1', () => resolve({
    server,
    nextCall: () => new Promise((r) => { waiting = r; }),
  })));
}

async function measure(kind, service, pageFile) {
  const env = { ...process.env, XDG_DATA_HOME: mkdtempSync(path.join(os.tmpdir(), 'vexo-bench-data-')) };
  const started = Date.now();
  let firstCall;
  let child;
  if (kind === 'vexo-client') {
    const call = service.nextCall();
    child = spawn(path.join(buildDir, 'vexo-client'), [], { env, stdio: 'ignore' });
    firstCall = call;
  } else {
    child = spawn(path.join(buildDir, 'bench/bench-bare-window'), [pageFile], { env, stdio: ['ignore', 'pipe', 'ignore'] });
    firstCall = new Promise((resolve) => {
      child.stdout.on('data', (chunk) => {
        const match = /first-call (\d+)/.exec(String(chunk));
        if (match) resolve(Number(match[1]));
      });
    });
  }
  const timeout = sleep(START_TIMEOUT_MS).then(() => null);
  const at = await Promise.race([firstCall, timeout]);
  let result = null;
  if (at !== null) {
    await sleep(SETTLE_MS);
    result = { startMs: at - started, ui: rssKiB(child.pid), ...helperRss(child.pid) };
  }
  await stop(child);
  return result;
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

const pageFile = inlinePage();
const service = await startService();
const results = { 'vexo-client': [], 'bare WebKitGTK window': [] };
for (let i = 0; i < runs; i++) {
  // Alternating runs share whatever the machine is doing.
  for (const kind of Object.keys(results)) {
    const result = await measure(kind === 'vexo-client' ? kind : 'bare', service, pageFile);
    if (result) results[kind].push(result);
    else console.error(`${kind}: run ${i + 1} never reached the first script`);
  }
}
service.server.close();

const mib = (kib) => (kib / 1024).toFixed(0);
console.log(`\n${runs} alternating runs each; medians (process start -> first page script, RSS after ${SETTLE_MS / 1000} s)`);
console.log('| program | runs | first script ms | UI process MiB | web process MiB | network process MiB |');
console.log('|---|---|---|---|---|---|');
for (const [kind, list] of Object.entries(results)) {
  if (list.length === 0) {
    console.log(`| ${kind} | 0 | - | - | - | - |`);
    continue;
  }
  console.log(`| ${kind} | ${list.length} | ${median(list.map((r) => r.startMs))} | ` +
    `${mib(median(list.map((r) => r.ui)))} | ${mib(median(list.map((r) => r.web)))} | ` +
    `${mib(median(list.map((r) => r.network)))} |`);
}
