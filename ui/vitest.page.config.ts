import { defineConfig } from 'vitest/config';

// Browser tests of the built page: one Chromium per file, files one after another.
export default defineConfig({
  test: {
    include: ['tests/page/**/*.test.ts'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 30_000,
    hookTimeout: 30_000,
  },
});
