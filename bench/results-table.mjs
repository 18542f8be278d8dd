// Medians of the start-up and memory runs, their ratios to the bare window of the same run,
// saved results (bench/results/NAME.json) and the table that puts them side by side.
import { readFileSync, writeFileSync, mkdirSync } from 'node:fs';
import path from 'node:path';

export const BARE = 'bare WebKitGTK window';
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
const times = (value, base) => (base ? `${(value / base).toFixed(2)}×` : '-');

// result: { name, date, load, runs, programs: { NAME: summary } }; printed as rows of one table.
export function printTable(results, settleMs) {
  console.log(`\nMedians of alternating runs: process start -> first page script; memory ${settleMs / 1000} s ` +
    'after it (MiB, RSS / PSS). × is the ratio to the bare window of the same run.');
  console.log('| run | program | runs | first script ms | × | UI RSS / PSS | web RSS / PSS | ' +
    'network RSS / PSS | sum RSS | × | sum PSS | × |');
  console.log('|---|---|---|---|---|---|---|---|---|---|---|---|');
  for (const result of results) {
    const bare = result.programs[BARE];
    const label = `${result.name} (${result.date}, load ${result.load})`;
    for (const [program, s] of Object.entries(result.programs)) {
      if (!s) {
        console.log(`| ${label} | ${program} | 0 | - | - | - | - | - | - | - | - | - |`);
        continue;
      }
      const pair = (p) => `${mib(s[p].rss)} / ${mib(s[p].pss)}`;
      console.log(`| ${label} | ${program} | ${s.runs} | ${s.startMs.toFixed(0)} | ` +
        `${times(s.startMs, bare?.startMs)} | ${pair('ui')} | ${pair('web')} | ${pair('network')} | ` +
        `${mib(s.sum.rss)} | ${times(s.sum.rss, bare?.sum.rss)} | ` +
        `${mib(s.sum.pss)} | ${times(s.sum.pss, bare?.sum.pss)} |`);
    }
  }
}
