// The link interceptor, put into every page at document start in the same script world as the
// bridge (it calls the bridge's invoke). A click on a link (<a> or an image map's <area>) to an
// http, https, mailto or tel address that would open a new window (target "_blank" in any letter
// case, as HTML reads it, or Ctrl or Shift held) goes to the desktop's default handler through
// the URL opener instead, and so through the opener's checks; the web view itself never opens
// new windows.
#pragma once

#include <string_view>

namespace vexo::shell {

inline constexpr std::string_view kLinkInterceptorScript = R"js((() => {
  const schemes = new Set(['http:', 'https:', 'mailto:', 'tel:']);
  const linkOf = (event) =>
    event.composedPath().find((node) => node instanceof Element &&
                                        (node.localName === 'a' || node.localName === 'area') &&
                                        node.hasAttribute('href'));
  const targetOf = (link) => {
    const own = link.getAttribute('target');
    if (own !== null) return own;
    const base = document.querySelector('base[target]');
    return base ? base.getAttribute('target') : '';
  };
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0) return;
    const bridge = window.__VEXO__;
    if (!bridge || typeof bridge.invoke !== 'function') return;
    const link = linkOf(event);
    if (!link) return;
    const newWindow = targetOf(link).toLowerCase() === '_blank' || event.ctrlKey || event.shiftKey;
    if (!newWindow) return;
    let url;
    try {
      const href = link.href;
      url = new URL(typeof href === 'string' ? href : href.baseVal, document.baseURI);
    } catch {
      return;
    }
    if (!schemes.has(url.protocol)) return;
    event.preventDefault();
    bridge.invoke('opener.open_url', { url: url.href }).catch(() => {});
  }, true);
})();
)js";

}  // namespace vexo::shell
