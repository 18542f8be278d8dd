/*
 * Decides whether a table of grants lets a window at an origin run an operation. Access needs a
 * matching grant, so an empty table refuses everything.
 */
#include "shell/access/permission_table.hpp"

#include <algorithm>

#include "shell/access/glob.hpp"

namespace vexo::shell {
namespace {

bool origin_matches(OriginKind kind, std::string_view origin) {
  switch (kind) {
    case OriginKind::kLocal:
      return origin == kPrivateOrigin;
  }
  return false;
}

}  // namespace

bool access_allowed(std::span<const Grant> table, std::string_view operation,
                    std::string_view origin, std::string_view window_label) {
  return std::any_of(table.begin(), table.end(), [&](const Grant& grant) {
    // One grant must meet all three conditions; two that each meet some do not add up. Only the
    // window label is matched as a glob.
    return grant.operation == operation && origin_matches(grant.origin, origin) &&
           glob_matches(grant.window_pattern, window_label);
  });
}

std::string access_refused_message(std::string_view operation) {
  return "Command " + std::string(operation) + " not allowed by ACL";
}

}  // namespace vexo::shell
