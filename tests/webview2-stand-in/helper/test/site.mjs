// The small site the fake DLL serves as http://vexo.localhost/…

import { ORIGIN } from './fake-dll.mjs';

// Every page loads this module: it answers probes (code sent with `post`) and keeps a trace of
// every message it received, in memory and in localStorage (which outlives the document).
const APP_JS = `
window.order = (window.order ?? []).concat('module');
window.received = [];
chrome.webview.addEventListener('message', async (event) => {
  const { data } = event;
  window.received.push(data);
  const key = 'received:' + location.pathname;
  localStorage.setItem(key, JSON.stringify([...JSON.parse(localStorage.getItem(key) ?? '[]'), data]));
  if (!data || typeof data.probe !== 'string') return;
  try {
    const result = await (0, eval)(data.probe);
    chrome.webview.postMessage({ probeId: data.probeId, probeResult: result === undefined ? null : result });
  } catch (error) {
    chrome.webview.postMessage({ probeId: data.probeId, probeError: String(error) });
  }
});
`;

const page = (title, extra = '') => `<!doctype html>
<html><head><title>${title}</title>
<link rel="stylesheet" href="/style.css">
<script>window.order = (window.order ?? []).concat('inline');</script>
<script type="module" src="/app.js"></script>
</head><body><h1>${title}</h1>${extra}</body></html>`;

export function siteMap() {
  return new Map(
    Object.entries({
      '/index.html': { type: 'text/html', body: page('index', '<iframe src="/frame.html"></iframe>') },
      '/second.html': { type: 'text/html', body: page('second') },
      '/frame.html': {
        type: 'text/html',
        body: `<!doctype html><script>window.order = (window.order ?? []).concat('frame');
chrome.webview.postMessage('from-frame-at-load');</script>`,
      },
      '/app.js': { type: 'text/javascript', body: APP_JS },
      '/style.css': { type: 'text/css', body: 'h1 { color: rgb(1, 2, 3); }' },
      '/favicon.ico': { type: 'image/x-icon', body: '' },
    }).map(([path, entry]) => [ORIGIN + path, entry]),
  );
}
