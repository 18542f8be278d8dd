// Which build of Kelvaro the end-to-end tests drive: the Linux window (WebKitGTK, driven through
// WebKitWebDriver) or the Windows program under wine against the stand-in WebView2 runtime
// (Chromium, driven through chromedriver). The cases are shared; where one cannot run on a
// backend, it says why with `skipOn`.
export const backend = process.env.VEXO_E2E_BACKEND === 'windows' ? 'windows' : 'gtk';
export const onWindows = backend === 'windows';

// The private origin the page is served from.
export const ORIGIN = onWindows ? 'http://vexo.localhost' : 'vexo://localhost';

// Test options that skip the case on `which` backend, with the reason.
export function skipOn(which, reason) {
  return which === backend ? { skip: `not on ${which}: ${reason}` } : {};
}

// A page script that posts `message` to the native side past the bridge script, the way the
// page's own code could (on Windows a posted message gets no answer of its own).
export const RAW_POST = onWindows
  ? `const post = (message) => { window.chrome.webview.postMessage(message); return Promise.resolve('ignored'); };`
  : `const handler = window.webkit.messageHandlers.vexo;
     const post = (message) => handler.postMessage(message).then((r) => r, (e) => 'error: ' + e);`;
