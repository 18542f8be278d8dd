import { defineConfig } from 'vitest/config';
import { readClientVersion } from './scripts/client-version.mjs';

export default defineConfig({
  define: { __VEXO_CLIENT_VERSION__: JSON.stringify(readClientVersion()) },
  test: {
    include: ['src/**/*.test.ts'],
    environment: 'node',
  },
});
