/*
 * Maps facility operations to the names pages use, and back, by scanning one constant table in
 * both directions. A name found here makes permission_checked treat the call as a facility
 * operation.
 */
#include "shell/access/facility_catalogue.hpp"

#include <array>
#include <utility>

namespace vexo::shell {
namespace {

// The size must equal the number of rows. A larger one compiles but fills the rest with
// kWindowTitle and an empty name, so looking up "" would find an operation.
constexpr std::array<std::pair<FacilityOp, std::string_view>, 19> kCatalogue = {{
    {FacilityOp::kWindowTitle, "window.title"},
    {FacilityOp::kWindowInnerSize, "window.inner_size"},
    {FacilityOp::kWindowOuterSize, "window.outer_size"},
    {FacilityOp::kWindowPosition, "window.position"},
    {FacilityOp::kWindowScaleFactor, "window.scale_factor"},
    {FacilityOp::kWindowIsMaximized, "window.is_maximized"},
    {FacilityOp::kWindowIsFocused, "window.is_focused"},
    {FacilityOp::kWindowTheme, "window.theme"},
    {FacilityOp::kAppName, "app.name"},
    {FacilityOp::kAppVersion, "app.version"},
    {FacilityOp::kAppIdentifier, "app.identifier"},
    {FacilityOp::kWindowSetTitle, "window.set_title"},
    {FacilityOp::kWindowSetSize, "window.set_size"},
    {FacilityOp::kWindowSetPosition, "window.set_position"},
    {FacilityOp::kWindowClose, "window.close"},
    {FacilityOp::kWebviewCreate, "webview.create"},
    {FacilityOp::kOpenerOpenUrl, "opener.open_url"},
    {FacilityOp::kOpenerRevealItem, "opener.reveal_item"},
    {FacilityOp::kOpenerOpenPath, "opener.open_path"},
}};

}  // namespace

std::optional<FacilityOp> find_facility_op(std::string_view name) {
  for (const auto& [op, op_name] : kCatalogue) {
    if (op_name == name) {
      return op;
    }
  }
  // No row means the call goes to the command table without a permission check, so each new
  // operation needs its row.
  return std::nullopt;
}

std::string_view facility_op_name(FacilityOp op) {
  for (const auto& [entry, op_name] : kCatalogue) {
    if (entry == op) {
      return op_name;
    }
  }
  return {};
}

}  // namespace vexo::shell
