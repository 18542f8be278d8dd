// The page's permissions, resolved at build time: one grant per permitted operation. Nothing
// adds, removes or widens a grant while the program runs.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "app_config.hpp"

namespace vexo::shell {

// The shell's non-network origin under which every page file is served.
inline constexpr std::string_view kPrivateOrigin = config::kAppConfig.security.origin;

enum class OriginKind {
  kLocal,  // only pages served under kPrivateOrigin
};

// No grant names web-view labels or carries an operation-specific scope, so neither is modelled.
struct Grant {
  std::string_view operation;
  OriginKind origin;
  std::string_view window_pattern;  // glob over the calling window's label
};

// Inspection of the window and the application, opening addresses within the opener's scope and
// revealing items. Changing the window, creating web views and opening paths stay refused.
inline constexpr std::array<Grant, 13> kPermissionTable = {{
    {"window.title", OriginKind::kLocal, "main"},
    {"window.inner_size", OriginKind::kLocal, "main"},
    {"window.outer_size", OriginKind::kLocal, "main"},
    {"window.position", OriginKind::kLocal, "main"},
    {"window.scale_factor", OriginKind::kLocal, "main"},
    {"window.is_maximized", OriginKind::kLocal, "main"},
    {"window.is_focused", OriginKind::kLocal, "main"},
    {"window.theme", OriginKind::kLocal, "main"},
    {"app.name", OriginKind::kLocal, "main"},
    {"app.version", OriginKind::kLocal, "main"},
    {"app.identifier", OriginKind::kLocal, "main"},
    {"opener.open_url", OriginKind::kLocal, "main"},
    {"opener.reveal_item", OriginKind::kLocal, "main"},
}};

// True when some grant names the operation exactly and matches both the page's origin and the
// calling window's label.
bool access_allowed(std::span<const Grant> table, std::string_view operation,
                    std::string_view origin, std::string_view window_label);

// "Command OPERATION not allowed by ACL".
std::string access_refused_message(std::string_view operation);

}  // namespace vexo::shell
