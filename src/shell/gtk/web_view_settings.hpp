// The web context (profile, private scheme, automation) and the main web view with its settings.
#pragma once

#include <webkit2/webkit2.h>

#include "app_config.hpp"
#include "shell/gtk/handles.hpp"

namespace vexo::shell::gtk {

// A context whose profile (storage, cache) persists under the user's data and cache folders,
// in a folder named by the application identifier.
GObjectPtr<WebKitWebContext> make_web_context(const config::AppConfig& config);

// A view on `context` with the configured settings and `content` for scripts and messages.
GObjectPtr<WebKitWebView> make_web_view(const config::AppConfig& config, WebKitWebContext* context,
                                        WebKitUserContentManager* content,
                                        bool controlled_by_automation);

}  // namespace vexo::shell::gtk
