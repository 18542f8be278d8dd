#!/usr/bin/env node
// The Linux side of the stand-in runtime: listens on loopback for the stand-in DLL, drives
// Chromium for it, and ends (Chromium stopped, profile removed) when the DLL goes away.
//
//   node stand-in-helper.mjs [--headless] [--chromium PATH] [--artifacts DIR]

import { mkdirSync } from 'node:fs';
import { createServer } from 'node:net';
import { join, resolve } from 'node:path';
import { BrowserHost } from './browser-host.mjs';
import { WireConnection } from './wire.mjs';

const FIRST_CONNECTION_WAIT_MS = 180_000;
const SHUTDOWN_LIMIT_MS = 15_000;

function parseArguments(argv) {
  const options = { headless: false, executable: '/usr/bin/chromium', artifacts: null };
  for (let i = 0; i < argv.length; i++) {
    const argument = argv[i];
    if (argument === '--headless') options.headless = true;
    else if (argument === '--chromium' && i + 1 < argv.length) options.executable = argv[++i];
    else if (argument === '--artifacts' && i + 1 < argv.length) options.artifacts = resolve(argv[++i]);
    else throw new Error(`unknown argument ${JSON.stringify(argument)}`);
  }
  return options;
}

function printLine(line) {
  process.stdout.write(line + '\n');
}

function main() {
  let options;
  try {
    options = parseArguments(process.argv.slice(2));
  } catch (error) {
    process.stderr.write(`stand-in-helper: ${error.message}\n` + 'usage: stand-in-helper.mjs [--headless] [--chromium PATH] [--artifacts DIR]\n');
    process.exit(2);
  }
  let logPath = null;
  if (options.artifacts) {
    mkdirSync(options.artifacts, { recursive: true });
    logPath = join(options.artifacts, 'chromium.log');
  }

  const host = new BrowserHost({ executable: options.executable, headless: options.headless, logPath }, printLine);
  let connection = null;
  let stopping = false;

  const server = createServer((socket) => {
    if (connection) {
      process.stderr.write('stand-in-helper: a second connection was refused\n');
      socket.destroy();
      return;
    }
    clearTimeout(firstConnectionTimer);
    socket.setNoDelay(true);
    connection = new WireConnection(socket, (op) => host.handleOp(op));
    host.connect((event) => connection.send(event));
    socket.on('error', (error) => process.stderr.write(`stand-in-helper: connection: ${error.message}\n`));
    socket.on('close', () => stop('the connection closed'));
  });

  async function stop(reason) {
    if (stopping) return;
    stopping = true;
    process.stderr.write(`stand-in-helper: stopping: ${reason}\n`);
    setTimeout(() => {
      process.stderr.write('stand-in-helper: shutdown took too long\n');
      process.exit(1);
    }, SHUTDOWN_LIMIT_MS).unref();
    clearTimeout(firstConnectionTimer);
    server.close();
    await host.stop();
    process.exit(0);
  }

  const firstConnectionTimer = setTimeout(() => stop('no connection came'), FIRST_CONNECTION_WAIT_MS);
  process.on('SIGTERM', () => stop('SIGTERM'));
  process.on('SIGINT', () => stop('SIGINT'));
  process.on('SIGUSR1', () => host.crashPage());

  server.on('error', (error) => {
    process.stderr.write(`stand-in-helper: cannot listen: ${error.message}\n`);
    process.exit(1);
  });
  server.listen(0, '127.0.0.1', () => {
    printLine(`helper 127.0.0.1:${server.address().port}`);
    host.warmUp();
  });
}

main();
