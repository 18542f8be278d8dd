// Starts and stops the local plan service on the build's service port, and asks it directly
// (over TLS, trusting the build's development CA) what it answers, so that a test can compare
// the window with the service's own figures.
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import https from 'node:https';

import { waitFor } from './app.mjs';

function required(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run the tests through tests/e2e/run`);
  return value;
}

export class PlanService {
  // `latest` is what the version query reports; `planDelayMs` holds each plan answer back so
  // that the progress display can be seen.
  static async start({ latest = '1.0.0', planDelayMs = 0 } = {}) {
    const base = new URL(required('VEXO_E2E_SERVICE_BASE'));
    const child = spawn(
      required('VEXO_E2E_PLAN_SERVICE'),
      ['--port', base.port, '--pdf-port', '0', '--latest', latest,
       '--plan-delay-ms', String(planDelayMs),
       // The certificate of the build under test, where its folder is not the service's own.
       ...(process.env.VEXO_E2E_SERVICE_CERT
         ? ['--cert', process.env.VEXO_E2E_SERVICE_CERT, '--key', process.env.VEXO_E2E_SERVICE_KEY]
         : [])],
      { stdio: ['ignore', 'pipe', 'pipe'] },
    );
    let output = '';
    child.stdout.on('data', (chunk) => { output += chunk; });
    child.stderr.on('data', (chunk) => { output += chunk; });
    const ready = await waitFor(() => output.includes('listening') || child.exitCode !== null,
                                { timeoutMs: 15_000 });
    if (!ready || !output.includes('listening')) {
      child.kill('SIGKILL');
      throw new Error(`the local plan service did not start: ${output}`);
    }
    return new PlanService(child, base);
  }

  constructor(child, base) {
    this.child = child;
    this.base = base;
    this.ca = readFileSync(required('VEXO_E2E_CA'));
  }

  // POSTs `payload` to /plan as the program does; resolves with {status, body}.
  plan(payload) {
    const body = Buffer.from(JSON.stringify(payload));
    return new Promise((resolve, reject) => {
      const request = https.request(
        `${this.base.href}/plan`,
        { method: 'POST', ca: this.ca, timeout: 60_000,
          headers: { 'content-type': 'application/json', 'content-length': body.length } },
        (response) => {
          const chunks = [];
          response.on('data', (chunk) => chunks.push(chunk));
          response.on('end', () =>
            resolve({ status: response.statusCode, body: JSON.parse(Buffer.concat(chunks)) }));
        },
      );
      request.on('timeout', () => request.destroy(new Error('plan request timed out')));
      request.on('error', reject);
      request.end(body);
    });
  }

  // Stops it with SIGTERM and waits until it has exited.
  async stop() {
    if (this.child.exitCode !== null) return;
    const exited = new Promise((resolve) => this.child.once('exit', resolve));
    this.child.kill('SIGTERM');
    await Promise.race([exited, new Promise((resolve) => setTimeout(resolve, 10_000))]);
    if (this.child.exitCode === null) this.child.kill('SIGKILL');
  }
}
