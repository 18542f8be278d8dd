// The browser's own keys and mouse buttons in the real window, through the X display, while a
// plan is in flight: none of them may reload or leave the page, zoom it, print, save, open or
// close anything (the zoom by Ctrl with plus, minus, 0 or the wheel included: the program turns
// the web view's zoom control off). The page is given a second history entry first, as a recovery from a crashed page
// process leaves it, so that going back would have somewhere to go. Each key is watched on its
// own: what it did, if anything, is printed, and the case fails on the first key that did
// something. The fields keep what was typed and the plan ends in its result.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { after, before, describe, test } from 'node:test';

import { AppSession, kelvaroWindowExists, sleep, waitFor } from '../lib/app.mjs';
import { onWindows, skipOn } from '../lib/backend.mjs';
import { PlanService } from '../lib/plan-service.mjs';

const run = promisify(execFile);
const GENERATE = "//button[contains(., '生成吊装方案 PDF')]";
const NAME = '反应釜吊装 F5';
const LOAD = '42.5';

// As xdotool spells them; a mouse button as its X number (4 and 5 turn the wheel), with the key
// held while it is pressed.
const KEYS = [
  'F5', 'ctrl+r', 'ctrl+shift+r', 'ctrl+F5', 'alt+Left', 'alt+Right', { button: 8 }, { button: 9 },
  'BackSpace', 'ctrl+p', 'ctrl+f', 'F3', 'F7', 'ctrl+s', 'ctrl+o', 'ctrl+u', 'ctrl+w', 'ctrl+n',
  'F11', 'F12', 'ctrl+plus', 'ctrl+equal', 'ctrl+minus', 'ctrl+0', { button: 4, hold: 'ctrl' },
  { button: 5, hold: 'ctrl' },
];
// The page's name (KeyboardEvent.key) of the last key of a chord where it differs from xdotool's.
const PAGE_KEY_NAMES = { Left: 'ArrowLeft', Right: 'ArrowRight', BackSpace: 'Backspace', plus: '+',
  equal: '=', minus: '-' };
const isWheel = (key) => typeof key !== 'string' && (key.button === 4 || key.button === 5);
const nameOf = (key) => (typeof key === 'string' ? key
  : `${key.hold ? `${key.hold}+` : ''}${isWheel(key) ? `wheel ${key.button === 4 ? 'up' : 'down'}` : `mouse button ${key.button}`}`);

// What a key could have changed: the document (a mark set in it is gone after a reload or a
// history step), its address, the fields, the windows on the screen, the window's size in CSS
// pixels and their ratio to the screen's (both change with the zoom).
const PAGE_STATE = `
  const field = (id) => document.getElementById(id)?.value ?? null;
  return { marked: window.__keysMark === true, address: location.href, historyLength: history.length,
           name: field('field-project_name'), load: field('field-load_t'),
           size: [window.innerWidth, window.innerHeight], zoom: window.devicePixelRatio };`;

// The visible windows, each as its id and name.
async function visibleWindows() {
  try {
    const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--name', '.'], { timeout: 15_000 });
    const ids = stdout.split('\n').filter(Boolean).sort();
    const named = [];
    for (const id of ids) {
      const name = await run('xdotool', ['getwindowname', id], { timeout: 15_000 }).then((r) => r.stdout.trim(), () => '?');
      named.push(`${id} "${name}"`);
    }
    return named;
  } catch {
    return [];
  }
}

describe('the browser keys leave the form and a plan in flight alone', () => {
  let service;
  let app;
  let scratch;
  let record;

  before(async () => {
    scratch = await mkdtemp(path.join(os.tmpdir(), 'vexo-keys-'));
    record = path.join(scratch, 'record.txt');
    service = await PlanService.start({ planDelayMs: 40_000 });
    // The stand-in runtime writes down the settings the program gave it (a Windows path).
    const env = onWindows ? { VEXO_STAND_IN_RECORD: `Z:${record.replaceAll('/', '\\')}` } : {};
    app = await AppSession.start({ env });
    await app.activate();
  });

  after(async () => {
    await app?.close().catch(() => {});
    await service?.stop();
    if (scratch) await rm(scratch, { recursive: true, force: true });
  });

  test('the runtime was told to keep its browser keys to itself', skipOn('gtk', 'WebKitGTK has no such setting; the window stops the keys itself'), async () => {
    const lines = (await readFile(record, 'utf8')).split('\n');
    assert.ok(lines.includes('setting AreBrowserAcceleratorKeysEnabled: off'),
              `the record holds the setting: ${lines.filter((l) => l.startsWith('setting ')).join('; ')}`);
  });

  test('the page gets a second history entry of its own document', async () => {
    // The stand-in's Chromium keeps the blank page it started with as an entry of its own.
    const [first, entries] = await app.execute('return [location.pathname, history.length]');
    await app.execute(`location.assign(${JSON.stringify(first + '?again')})`);
    const loaded = await waitFor(async () =>
      (await app.execute('return location.search + " " + document.readyState').catch(() => '')) === '?again complete',
    { timeoutMs: 15_000 });
    assert.ok(loaded, 'the document loaded a second time');
    assert.equal(await app.execute('return history.length'), entries + 1);
  });

  test('a step back through the history is refused by the web view itself', skipOn('gtk', 'WebKitGTK takes no step on the mouse\'s buttons and names no step to refuse in its lock'), async () => {
    // Asked for by a script, so that the page's guard of the mouse's buttons plays no part: the
    // navigation lock cancels the step, as NavigationStarting names it BACK_OR_FORWARD.
    await app.execute('window.__stepMark = true; history.back()');
    await sleep(1500);
    const state = await app.execute('return [window.__stepMark === true, location.search]');
    assert.deepEqual(state, [true, '?again'], 'the document and its address stay');
    const record = await readFile(path.join(scratch, 'record.txt'), 'utf8');
    assert.match(record, /^navigation cancelled \S+ \(back or forward\)$/m, 'the runtime saw the step and its cancel');
  });

  test('no key acts while a plan is in flight; the fields keep what was typed and the plan ends', async () => {
    await app.type('#field-project_name', NAME);
    await app.type('#field-load_t', LOAD);
    await app.type('#field-radius_m', '12');
    await app.type('#field-lift_height_m', '30');
    await app.click(GENERATE);
    assert.ok(await app.waitForText('正在生成吊装方案', 5_000), 'the progress card shows');
    // The page hears every key and button, so that a key that did nothing did reach it.
    await app.execute(`window.__keysMark = true;
      window.__keysHeard = [];
      const heard = (what) => window.__keysHeard.push(what);
      addEventListener('keydown', (e) => heard(e.key), true);
      addEventListener('mouseup', (e) => heard('button ' + e.button), true);
      addEventListener('wheel', (e) => heard(e.ctrlKey ? 'ctrl+wheel' : 'wheel'), true);`);
    const before = await app.execute(PAGE_STATE);
    assert.deepEqual([before.name, before.load], [NAME, LOAD]);
    const spot = await app.rectOf('header');

    const acted = [];
    for (const key of KEYS) {
      // Outside every field, so that Backspace there is the page's and not an edit.
      await app.execute('document.activeElement?.blur()');
      const windowsBefore = await visibleWindows();
      if (typeof key === 'string') await app.keys(key);
      else await app.clickAt(spot, key.button, { hold: key.hold });
      await sleep(700);
      const state = await app.execute(PAGE_STATE).catch((error) => ({ lost: error.message }));
      const heard = await app.execute('const h = window.__keysHeard ?? []; window.__keysHeard = []; return h')
        .catch(() => []);
      const windows = await visibleWindows();
      const effects = [];
      if (state.lost) effects.push(`the page cannot be read (${state.lost})`);
      else {
        if (!state.marked) effects.push(`a new document (${state.address}, history ${state.historyLength})`);
        if (state.name !== NAME || state.load !== LOAD) effects.push(`fields now "${state.name}", "${state.load}"`);
        if (state.size.join() !== before.size.join()) effects.push(`the page is now ${state.size.join(' x ')}`);
        if (state.zoom !== before.zoom) effects.push(`the page's pixel ratio is now ${state.zoom}`);
      }
      const opened = windows.filter((id) => !windowsBefore.includes(id));
      // Other windows come and go on their own (tooltips, the toolkit's helpers); Kelvaro's must stay.
      const closed = !(await kelvaroWindowExists());
      if (opened.length) effects.push(`opened ${opened.join(', ')}`);
      if (closed) effects.push('the Kelvaro window closed');
      console.log(`${nameOf(key)} (the page heard ${heard.join(', ') || 'nothing'}): ${effects.length ? effects.join('; ') : 'nothing'}`);
      if (!effects.length) {
        // X buttons 8 and 9 reach Chromium's page as its buttons 3 and 4, WebKitGTK's as 0; the
        // wheel turned with Ctrl held as a wheel event with ctrlKey.
        const last = typeof key === 'string' ? key.split('+').pop() : null;
        const expected = last ? (PAGE_KEY_NAMES[last] ?? last).toLowerCase() : isWheel(key) ? 'ctrl+wheel' : null;
        assert.ok(heard.some((what) => (expected ? what.toLowerCase() === expected : what.startsWith('button '))),
                  `the page heard ${nameOf(key)} (${heard.join(', ')})`);
      }
      if (effects.length) {
        acted.push(`${nameOf(key)}: ${effects.join('; ')}`);
        if (opened.length) await app.screenshot(`browser-keys-${nameOf(key).replaceAll(/\W+/g, '-')}`);
        break;  // what follows would be measured against a page that is no longer the one typed in
      }
    }
    assert.deepEqual(acted, [], 'no key did anything');
    assert.ok(await app.waitForText('推荐机型', 60_000), 'the plan ends in its result');
    const after = await app.execute(PAGE_STATE);
    assert.deepEqual([after.marked, after.name, after.load], [true, NAME, LOAD]);
    await app.screenshot('browser-keys-result');
  });

  test('in a field, select all, cut, paste, typing, undo, redo and Backspace work, and the page may cancel them', async () => {
    const value = () => app.execute("return document.getElementById('field-project_name').value");
    await app.clickAt(await app.rectOf('#field-project_name'));
    assert.equal(await app.focused(), 'field-project_name');
    const steps = [
      [['ctrl+a', 'ctrl+x'], ''],
      [['ctrl+v'], NAME],
      [['ctrl+a', 'x'], 'x'],
      [['ctrl+z'], NAME],
      [['End', 'BackSpace'], NAME.slice(0, -1)],
    ];
    const expectValue = async (expected, what) =>
      assert.equal(await waitFor(async () => (await value()) === expected, { timeoutMs: 3000 }) ? expected : await value(),
                   expected, what);
    for (const [keys, expected] of steps) {
      await app.keys(...keys);
      await expectValue(expected, `after ${keys.join(' ')}`);
    }
    // The page's own use of a key comes first: an undo it cancels does not happen.
    await app.execute(`window.__keepEdits = (e) => { if (e.ctrlKey && e.key === 'z') e.preventDefault(); };
      addEventListener('keydown', window.__keepEdits, true);`);
    await app.keys('ctrl+z');
    await sleep(700);
    assert.equal(await value(), NAME.slice(0, -1), 'the undo the page cancelled did not happen');
    await app.execute(`removeEventListener('keydown', window.__keepEdits, true);`);
    await app.keys('ctrl+z');
    await expectValue(NAME, 'after ctrl+z with the page listening no more');
    await app.keys('ctrl+shift+z');
    await expectValue(NAME.slice(0, -1), 'after ctrl+shift+z (redo)');
  });
});
