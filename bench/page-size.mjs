#!/usr/bin/env node
// Prints the size of the embedded page: every file of ui/dist compressed on its own with
// Brotli at quality 11, as the executable stores them.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants } from 'node:zlib';

const dist = process.argv[2] ?? join(dirname(fileURLToPath(import.meta.url)), '..', 'ui', 'dist');

function filesUnder(dir) {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    return statSync(path).isDirectory() ? filesUnder(path) : [path];
  });
}

let files;
try {
  files = filesUnder(dist).sort();
} catch {
  console.error(`page-size: no page build at ${relative(process.cwd(), dist) || '.'} (run npm run build in ui/)`);
  process.exit(1);
}

let raw = 0;
let compressed = 0;
for (const file of files) {
  const bytes = readFileSync(file);
  const size = brotliCompressSync(bytes, {
    params: {
      [constants.BROTLI_PARAM_QUALITY]: 11,
      [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
    },
  }).length;
  raw += bytes.length;
  compressed += size;
  console.log(`${relative(dist, file).padEnd(32)} ${String(bytes.length).padStart(8)} B  ${String(size).padStart(7)} B brotli`);
}
console.log(`${'total'.padEnd(32)} ${String(raw).padStart(8)} B  ${String(compressed).padStart(7)} B brotli (${(compressed / 1024).toFixed(1)} KiB)`);
