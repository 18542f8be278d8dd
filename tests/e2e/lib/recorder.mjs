// Replaces the desktop's default browser by a recorder that appends every address it is asked
// to open to a file, so that nothing really opens and the tests can see what would have.
import { chmod, mkdir, mkdtemp, readFile, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';

// A handler for the given schemes (http and https unless told), made the default through
// mimeapps.list. GIO reads the handler folders from XDG_DATA_DIRS (the system's own must stay in
// the list) and the defaults from XDG_CONFIG_HOME.
export async function installRecorder({ schemes = ['http', 'https'] } = {}) {
  const folder = await mkdtemp(path.join(os.tmpdir(), 'vexo-opener-'));
  const record = path.join(folder, 'opened');
  const script = path.join(folder, 'record-url');
  await mkdir(path.join(folder, 'applications'));
  await writeFile(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${record}'\n`);
  await chmod(script, 0o700);
  await writeFile(
    path.join(folder, 'applications', 'vexo-recorder.desktop'),
    '[Desktop Entry]\nType=Application\nName=Recorder\nNoDisplay=true\n' +
      `Exec=${script} %u\nMimeType=${schemes.map((s) => `x-scheme-handler/${s};`).join('')}\n`,
  );
  await writeFile(
    path.join(folder, 'mimeapps.list'),
    '[Default Applications]\n' +
      schemes.map((s) => `x-scheme-handler/${s}=vexo-recorder.desktop\n`).join(''),
  );
  const systemDirs = process.env.XDG_DATA_DIRS || '/usr/local/share:/usr/share';
  return {
    folder,
    // GIO's handlers for the Linux window; BROWSER for wine's winebrowser, which the Windows
    // program's shell opener reaches (tests/windows/run-with-stand-in puts it into the prefix).
    env: { XDG_DATA_DIRS: `${folder}:${systemDirs}`, XDG_CONFIG_HOME: folder, BROWSER: script },
    async opened() {
      try {
        return (await readFile(record, 'utf8')).split('\n').filter(Boolean);
      } catch {
        return [];
      }
    },
  };
}

