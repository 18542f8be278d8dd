import { defineConfig } from 'vitest/config';
import { TEST_CLIENT_VERSION } from './scripts/client-version.mjs';

export default defineConfig({
  define: { __VEXO_CLIENT_VERSION__: JSON.stringify(TEST_CLIENT_VERSION) },
  test: {
    include: ['src/**/*.test.ts'],
    environment: 'node',
  },
});
