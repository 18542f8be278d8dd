// The burst benchmark's driver (run through bench/burst, which provides the window's
// environment): starts the real window through WebDriver and, for each count given, starts that
// many generate_plan calls at once from the page while a probe calls an unknown command every
// 5 ms; prints one Markdown table.
import { readFileSync, readdirSync, readlinkSync, realpathSync } from 'node:fs';

import { AppSession, sleep, waitFor } from '../tests/e2e/lib/app.mjs';

const PAYLOAD = {
  project_name: '厂房吊装', load_t: 12, radius_m: 8.5, lift_height_m: 30,
  site_constraint: '', scheme: null, with_wind: false,
};

// The process running the application's executable (the driver starts it as a child of its own).
function appPid() {
  const exe = realpathSync(process.env.VEXO_E2E_APP);
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (readlinkSync(`/proc/${entry}/exe`) === exe) return Number(entry);
    } catch { /* gone, or not ours to read */ }
  }
  return null;
}

function residentMiB(pid) {
  try {
    const status = readFileSync(`/proc/${pid}/status`, 'utf8');
    return Number(/VmRSS:\s+(\d+)/.exec(status)[1]) / 1024;
  } catch {
    return NaN;
  }
}

function threads(pid) {
  try {
    return Number(/Threads:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);
  } catch {
    return NaN;
  }
}

// Starts the burst in the page; its progress is kept in window.__burst and read by polling, so no
// WebDriver script has to outlast it.
const START = `
  const [count, payload] = arguments;
  const state = { started: performance.now(), settled: 0, ok: 0, err: 0, errors: {}, last: 0,
                  probes: [], done: false };
  window.__burst = state;
  const probe = setInterval(() => {
    const t0 = performance.now();
    window.__VEXO__.invoke('bench_probe_unknown').then(
      () => state.probes.push(performance.now() - t0),
      () => state.probes.push(performance.now() - t0));
  }, 5);
  for (let i = 0; i < count; i += 1) {
    window.__VEXO__.invoke('generate_plan', { payload }).then(
      () => { state.ok += 1; },
      (error) => { state.err += 1; const text = String(error).slice(0, 120);
                   state.errors[text] = (state.errors[text] || 0) + 1; })
      .finally(() => {
        state.settled += 1;
        if (state.settled === count) {
          state.last = performance.now() - state.started;
          clearInterval(probe);
          state.done = true;
        }
      });
  }
  return true;`;

const POLL = `const s = window.__burst; return { done: s.done, settled: s.settled };`;

const RESULT = `
  const s = window.__burst;
  const sorted = [...s.probes].sort((a, b) => a - b);
  const at = (p) => sorted.length ? sorted[Math.min(sorted.length - 1, Math.round(p * (sorted.length - 1)))] : NaN;
  return { last: s.last, ok: s.ok, err: s.err, errors: s.errors, probes: sorted.length,
           p50: at(0.5), p99: at(0.99), max: sorted.length ? sorted[sorted.length - 1] : NaN };`;

const counts = process.argv.slice(2).map(Number).filter((n) => n > 0);
const app = await AppSession.start();
const rows = [];
try {
  const pid = await waitFor(() => appPid(), { timeoutMs: 10_000 });
  if (!pid) throw new Error('the application process was not found');
  await sleep(3000);  // the page's own start-up queries are over
  for (const count of counts) {
    const before = residentMiB(pid);
    let peak = before;
    let peakThreads = threads(pid);
    await app.execute(START, count, PAYLOAD);
    const deadline = Date.now() + 300_000;
    for (;;) {
      peak = Math.max(peak, residentMiB(pid));
      peakThreads = Math.max(peakThreads, threads(pid));
      const state = await app.execute(POLL);
      if (state.done || Date.now() > deadline) break;
      await sleep(100);
    }
    const result = await app.execute(RESULT);
    await sleep(5000);
    const after = residentMiB(pid);
    rows.push({ count, ...result, before, peak, after, peakThreads });
  }
} finally {
  await app.close().catch(() => {});
}

const ms = (v) => (Number.isFinite(v) ? `${v.toFixed(1)} ms` : '—');
const mib = (v) => (Number.isFinite(v) ? `${v.toFixed(0)} MiB` : '—');
console.log('generate_plan burst in the real window, peer answers each after 1 s; probe: an unknown command every 5 ms\n');
console.log('| calls | last completed | ok | failed | probes | probe p50 | probe p99 | probe max | UI RSS before | peak | 5 s after | peak threads |');
console.log('|---|---|---|---|---|---|---|---|---|---|---|---|');
for (const r of rows) {
  console.log(`| ${r.count} | ${ms(r.last)} | ${r.ok} | ${r.err} | ${r.probes} | ${ms(r.p50)} | ${ms(r.p99)} | ${ms(r.max)} | ${mib(r.before)} | ${mib(r.peak)} | ${mib(r.after)} | ${r.peakThreads} |`);
}
for (const r of rows) {
  for (const [text, n] of Object.entries(r.errors)) console.log(`\n${r.count} calls: ${n} × ${text}`);
}
