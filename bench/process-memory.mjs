// Memory of a process and of the web view's helper processes it started, from /proc.
// RSS counts every shared library page in full in each process; PSS divides each shared page
// among the processes that map it, so PSS adds up across processes and RSS does not.
import { readFileSync, readdirSync } from 'node:fs';

// { rss, pss } in KiB; zeros when the process is gone.
export function processMemory(pid) {
  try {
    const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(rollup)?.[1] ?? 0);
    return { rss: field('Rss'), pss: field('Pss') };
  } catch {
    return { rss: 0, pss: 0 };
  }
}

const HELPERS = [
  ['web', 'WebKitWebProces'],
  ['network', 'WebKitNetworkPr'],
];

// The web view helper processes that `pid` started: [{ pid, kind }], kind 'web' or 'network'.
export function helperProcesses(pid) {
  const helpers = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8').trim();
      const [, name, rest] = /^\d+ \((.*)\) (.*)$/.exec(stat);
      if (Number(rest.split(' ')[1]) !== pid) continue;
      const helper = HELPERS.find(([, prefix]) => name.startsWith(prefix));
      if (helper) helpers.push({ pid: Number(entry), kind: helper[0] });
    } catch {
      // the process ended meanwhile
    }
  }
  return helpers;
}

// The child of `pid` whose name starts as `name` does (the kernel keeps 15 characters), or null.
export function childProcess(pid, name) {
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const [, comm, rest] = /^\d+ \((.*)\) (.*)$/.exec(readFileSync(`/proc/${entry}/stat`, 'utf8').trim());
      if (Number(rest.split(' ')[1]) === pid && name.startsWith(comm)) return Number(entry);
    } catch {
      // the process ended meanwhile
    }
  }
  return null;
}

// The UI process `pid` and its web and network helpers: { ui, web, network }, each { rss, pss }.
export function programMemory(pid, helpers) {
  const totals = { ui: processMemory(pid), web: { rss: 0, pss: 0 }, network: { rss: 0, pss: 0 } };
  for (const helper of helpers) {
    const memory = processMemory(helper.pid);
    totals[helper.kind].rss += memory.rss;
    totals[helper.kind].pss += memory.pss;
  }
  return totals;
}
