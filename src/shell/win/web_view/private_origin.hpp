// Where the page lives in WebView2. A custom scheme would need registering before the environment
// exists and gives the page an opaque origin, so the private origin is served in its plain http
// form instead, with the scheme as the first label of a host under "localhost":
// "vexo://localhost" becomes "http://vexo.localhost". No request to it ever reaches the network:
// the resource filter answers every one from the page files.
#pragma once

#include <string>
#include <string_view>

#include "app_config.hpp"

namespace vexo::shell::win {

// "http://SCHEME.HOST" from the configured scheme and the host of the configured origin.
std::string http_form_of_origin(const config::SecurityConfig& security);

// The resource filter's pattern for every address under `http_origin`: "http://vexo.localhost/*".
std::string resource_filter_pattern(std::string_view http_origin);

}  // namespace vexo::shell::win
