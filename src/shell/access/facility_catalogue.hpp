// The shell's own operations that a page can name. A call whose name is here is a facility call
// and passes the permission check; every other name belongs to the program's command table.
#pragma once

#include <optional>
#include <string_view>

namespace vexo::shell {

enum class FacilityOp {
  kWindowTitle,
  kWindowInnerSize,
  kWindowOuterSize,
  kWindowPosition,
  kWindowScaleFactor,
  kWindowIsMaximized,
  kWindowIsFocused,
  kWindowTheme,
  kAppName,
  kAppVersion,
  kAppIdentifier,
  kWindowSetTitle,
  kWindowSetSize,
  kWindowSetPosition,
  kWindowClose,
  kWebviewCreate,
  kOpenerOpenUrl,
  kOpenerRevealItem,
  kOpenerOpenPath,
};

// Exact, case-sensitive lookup of the name the page used.
std::optional<FacilityOp> find_facility_op(std::string_view name);

std::string_view facility_op_name(FacilityOp op);

}  // namespace vexo::shell
