// Keeps the main web view on the private origin: navigation elsewhere and new windows are
// refused. (Links meant for a new window reach the desktop through the URL opener's link
// interceptor, never through the web view.)
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace vexo::shell::gtk {

struct NavigationLock {
  std::string origin;
};

// The policy signal owns `lock`.
void install_navigation_lock(WebKitWebView* view, NavigationLock lock);

}  // namespace vexo::shell::gtk
