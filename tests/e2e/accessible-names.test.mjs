// What a screen reader announces: the real window's accessible tree as AT-SPI offers it, read
// by lib/accessible_tree.py from outside the process, down into the page of the web process.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { after, before, describe, test } from 'node:test';

import { AppSession, waitFor } from './lib/app.mjs';

const run = promisify(execFile);
// Debian's interpreter: python3-gi and the AT-SPI typelib are installed for it.
const PYTHON = '/usr/bin/python3';
const READER = fileURLToPath(new URL('./lib/accessible_tree.py', import.meta.url));
const READ_TIMEOUT_MS = 20_000;
const TREE_TIMEOUT_MS = 60_000;

const FORM_TITLE = '工况参数';
const GENERATE = '生成吊装方案 PDF';

// The tree of the application whose process is `pid`, or null while it is not registered.
async function readTree(pid) {
  const { stdout } = await run(PYTHON, [READER, String(pid)], {
    timeout: READ_TIMEOUT_MS,
    maxBuffer: 16 * 1024 * 1024,
  });
  return JSON.parse(stdout).application;
}

function* descendants(node) {
  for (const child of node.children) {
    yield child;
    yield* descendants(child);
  }
}

function named(tree, role, name) {
  return [...descendants(tree)].filter((node) => node.role === role && node.name === name);
}

describe('the accessible tree of the Kelvaro window', () => {
  let app;
  let tree;

  before(async () => {
    app = await AppSession.start();
    const pid = (await run('xdotool', ['getwindowpid', await app.windowId()], { timeout: 15_000 }))
      .stdout.trim();
    assert.match(pid, /^\d+$/, 'the window names its process');
    // The page's part of the tree comes from the web process, which registers on the bus on
    // its own schedule: wait until the form's button is there.
    let lastError;
    tree = await waitFor(
      async () => {
        try {
          const found = await readTree(pid);
          return found && named(found, 'push button', GENERATE).length > 0 ? found : null;
        } catch (error) {
          lastError = error;
          return null;
        }
      },
      { timeoutMs: TREE_TIMEOUT_MS, intervalMs: 500 },
    );
    assert.ok(tree, `no accessible tree with the page for process ${pid}: ${lastError ?? ''}`);
  });

  after(async () => {
    if (app) await app.close().catch(() => {});
  });

  test('announces the application as Kelvaro; the window class stays the identifier', async () => {
    assert.equal(tree.role, 'application');
    assert.equal(tree.name, 'Kelvaro');
    // The desktop matches window and launcher by the class: program name and class alike.
    const windowId = await app.windowId();
    const { stdout } = await run('xprop', ['-id', windowId, 'WM_CLASS'], { timeout: 15_000 });
    assert.equal(stdout.trim(), 'WM_CLASS(STRING) = "com.traskel.vexo", "com.traskel.vexo"');
  });

  test('names the frame and the document after the window title', () => {
    const frames = tree.children.filter((node) => node.role === 'frame');
    assert.deepEqual(frames.map((frame) => frame.name), ['Kelvaro']);
    assert.equal(named(frames[0], 'document web', 'Kelvaro').length, 1, 'the page is in the frame');
  });

  test('names the form, its fields, the drop-down and the buttons in Chinese', () => {
    assert.equal(named(tree, 'heading', FORM_TITLE).length, 1);
    assert.equal(named(tree, 'landmark', FORM_TITLE).length, 1, 'the form region has its title');
    const fields = ['工程名称', '吊件重量 (吨)', '起吊半径 (米)', '起吊高度 (米)', '场地约束 (选填)'];
    for (const field of fields) assert.equal(named(tree, 'entry', field).length, 1, field);
    const [schemes] = named(tree, 'combo box', '吊装方案类型');
    assert.ok(schemes, 'the scheme drop-down is named by its label');
    const options = [...descendants(schemes)].filter((node) => node.role === 'menu item');
    assert.equal(options[0]?.name, '单机吊装 (最常用)');
    assert.ok(options.every((option) => option.name !== ''), 'every choice has its text');
    const advanced = '▶ 展开高级参数 (吊耳/卸扣/钢丝绳/风载)';
    assert.equal(named(tree, 'push button', advanced).length, 1);
    assert.equal(named(tree, 'push button', GENERATE).length, 1);
  });
});
