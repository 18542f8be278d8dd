import { defineConfig, type UserConfig } from 'vite';
import tailwindcss from '@tailwindcss/vite';
import { readClientVersion } from './scripts/client-version.mjs';
import { readServiceBase } from './scripts/service-base.mjs';

export default defineConfig((): UserConfig => {
  const base = readServiceBase(process.env);
  if (!base.ok) throw new Error(base.error);
  const version = readClientVersion(process.env);
  if (!version.ok) throw new Error(version.error);
  return {
    // Absolute keys ("/assets/index-HASH.js"): the page is served from the root of its private origin.
    base: '/',
    plugins: [tailwindcss()],
    oxc: { jsx: { runtime: 'automatic', importSource: 'preact' } },
    define: {
      __VEXO_SERVICE_BASE__: JSON.stringify(base.value),
      __VEXO_CLIENT_VERSION__: JSON.stringify(version.value),
    },
    build: {
      outDir: 'dist',
      emptyOutDir: true,
      modulePreload: false,
      assetsInlineLimit: 0,
    },
  };
});
