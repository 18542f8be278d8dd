#!/usr/bin/env node
// The Linux side of the stand-in runtime: listens on loopback for the stand-in DLL, drives a
// Chromium for each environment it makes (one connection each, one at a time), and ends
// (Chromium stopped, profile removed) when the DLL goes away.
//
//   node stand-in-helper.mjs [--headless] [--chromium PATH] [--artifacts DIR]

import { mkdirSync } from 'node:fs';
import { createServer } from 'node:net';
import { join, resolve } from 'node:path';
import { BrowserHost } from './browser-host.mjs';
import { WireConnection } from './wire.mjs';

const FIRST_CONNECTION_WAIT_MS = 180_000;
// After an environment without a page was let go of, the app's next one may still be on its way.
const NEXT_CONNECTION_WAIT_MS = 15_000;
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

  const hostOptions = { executable: options.executable, headless: options.headless, logPath };
  // The environment being served: its connection (null until one came, and again once it closed)
  // and the host of its Chromium.
  let host = new BrowserHost(hostOptions, printLine);
  let connection = null;
  let stopping = false;
  let waitTimer = null;

  const waitForConnection = (ms, reason) => {
    clearTimeout(waitTimer);
    waitTimer = setTimeout(() => stop(reason), ms);
  };

  const server = createServer((socket) => {
    // An environment whose browser process ended is gone for the app, which makes a new one:
    // that one gets a Chromium of its own. Any other second connection is refused.
    if (connection && !host.browserExited) {
      process.stderr.write('stand-in-helper: a second connection was refused\n');
      socket.destroy();
      return;
    }
    clearTimeout(waitTimer);
    if (connection) {
      const old = { connection, host };
      connection = null;
      old.connection.destroy();
      old.host.stop().catch(() => {});
      host = new BrowserHost(hostOptions, printLine);
      host.warmUp();
    } else if (host.browserExited) {
      host = new BrowserHost(hostOptions, printLine);
      host.warmUp();
    }
    socket.setNoDelay(true);
    const served = host;
    const wire = new WireConnection(socket, (op) => served.handleOp(op));
    connection = socket;
    served.connect((event) => wire.send(event));
    socket.on('error', (error) => process.stderr.write(`stand-in-helper: connection: ${error.message}\n`));
    const ended = () => {
      if (connection !== socket) return; // an environment already replaced by a newer one
      connection = null;
      // Closed with its page open: the program has ended. Without one (let go of before its web
      // view was made, or after its browser ended), the program may be making the next one.
      if (served.pageless) waitForConnection(NEXT_CONNECTION_WAIT_MS, 'no next connection came');
      else stop('the connection closed');
    };
    // The DLL's end of the connection is its environment let go of. The DLL connects its next
    // environment only after this side's end, which is sent from here, once the old one is let go
    // of: the two sockets' events come in no set order, and the next one must not find the old
    // one still here. A connection lost without an end comes to 'close' alone.
    socket.on('end', () => {
      ended();
      socket.end();
    });
    socket.on('close', ended);
  });

  async function stop(reason) {
    if (stopping) return;
    stopping = true;
    process.stderr.write(`stand-in-helper: stopping: ${reason}\n`);
    setTimeout(() => {
      process.stderr.write('stand-in-helper: shutdown took too long\n');
      process.exit(1);
    }, SHUTDOWN_LIMIT_MS).unref();
    clearTimeout(waitTimer);
    server.close();
    await host.stop();
    process.exit(0);
  }

  waitForConnection(FIRST_CONNECTION_WAIT_MS, 'no connection came');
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
