// Medians of the start-up and memory runs, their ratios to the bare window of the same run,
// saved results (bench/results/NAME.json) and the table that puts them side by side.
import { readFileSync, writeFileSync, mkdirSync } from 'node:fs';
import path from 'node:path';

export const BARE = 'bare WebKitGTK window';
export const FLOOR = 'fair floor';
const PROCESSES = ['ui', 'web', 'network'];

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// One program's runs, each { startMs, ui, web, network } with { rss, pss } in KiB, as medians.
// The sums are the medians of each run's own sum, not sums of medians.
export function summarise(runs) {
  if (runs.length === 0) return null;
  const summary = { runs: runs.length, startMs: median(runs.map((r) => r.startMs)) };
  for (const kind of ['rss', 'pss']) {
    for (const process of PROCESSES) {
      summary[process] ??= {};
      summary[process][kind] = median(runs.map((r) => r[process][kind]));
    }
    summary.sum ??= {};
    summary.sum[kind] = median(runs.map((r) => PROCESSES.reduce((s, p) => s + r[p][kind], 0)));
  }
  return summary;
}

export function saveResult(file, result) {
  mkdirSync(path.dirname(file), { recursive: true });
  writeFileSync(file, `${JSON.stringify(result, null, 2)}\n`);
}

export function loadResult(file) {
  return JSON.parse(readFileSync(file, 'utf8'));
}

const mib = (kib) => (kib / 1024).toFixed(0);
const times = (value, base) => (base ? `${(value / base).toFixed(3)}×` : '-');

// result: { name, date, load, runs, programs: { NAME: summary } }; printed as rows of one table.
// × is the ratio to the fair floor of the same run (to the bare window in results without one).
export function printTable(results, settleMs) {
  console.log(`\nMedians of alternating runs without stalls: process start -> first bridge message ` +
    `(min–max); memory ${settleMs / 1000} s after it (MiB, RSS / PSS). × is the ratio to the fair floor ` +
    'of the same run. Stalls: runs left out, their times in ms.');
  console.log('| run | program | runs | first message ms | min–max | × | stalls | first connect ms | ' +
    'message → connect ms | UI RSS / PSS | web RSS / PSS | network RSS / PSS | sum RSS | × | sum PSS | × |');
  console.log('|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|');
  for (const result of results) {
    const base = result.programs[FLOOR] ?? result.programs[BARE];
    const label = `${result.name} (${result.date}, load ${result.load})`;
    for (const [program, s] of Object.entries(result.programs)) {
      if (!s) {
        console.log(`| ${label} | ${program} | 0 | - | - | - | - | - | - | - | - | - | - | - | - | - |`);
        continue;
      }
      const pair = (p) => `${mib(s[p].rss)} / ${mib(s[p].pss)}`;
      const spread = s.spread ? `${s.spread[0].toFixed(0)}–${s.spread[1].toFixed(0)}` : '-';
      const stalls = s.stalls ? (s.stalls.length ? s.stalls.map((t) => t.toFixed(0)).join(', ') : '0') : '-';
      const connect = s.connectMs !== undefined ? s.connectMs.toFixed(0) : '-';
      const gap = s.messageToConnectMs !== undefined ? s.messageToConnectMs.toFixed(1) : '-';
      console.log(`| ${label} | ${program} | ${s.runs} | ${s.startMs.toFixed(1)} | ${spread} | ` +
        `${times(s.startMs, base?.startMs)} | ${stalls} | ${connect} | ${gap} | ${pair('ui')} | ${pair('web')} | ` +
        `${pair('network')} | ${mib(s.sum.rss)} | ${times(s.sum.rss, base?.sum.rss)} | ` +
        `${mib(s.sum.pss)} | ${times(s.sum.pss, base?.sum.pss)} |`);
    }
  }
}
