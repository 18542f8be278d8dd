// Line framing of the DLL's connection, fed in awkward chunks.

import assert from 'node:assert/strict';
import { EventEmitter } from 'node:events';
import { test } from 'node:test';
import { WireConnection } from '../wire.mjs';

test('ops split across chunks, even inside a multi-byte character, arrive whole and in order', () => {
  const socket = new EventEmitter();
  const ops = [];
  new WireConnection(socket, (op) => ops.push(op));
  const bytes = Buffer.from('{"op":"post","json":"\\"Grüße ✓\\""}\r\n\n{"op":"reload"}\nnot json\n{"op":"close"}\n');
  for (const size of [1, 2, 3]) {
    ops.length = 0;
    for (let offset = 0; offset < bytes.length; offset += size) socket.emit('data', bytes.subarray(offset, offset + size));
    assert.deepEqual(ops, [{ op: 'post', json: '"Grüße ✓"' }, { op: 'reload' }, { op: 'close' }], `chunks of ${size}`);
  }
});
