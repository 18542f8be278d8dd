// Reads the one text argument an opener operation takes. The arguments are tiny, so they are
// decoded on the main thread; failures read like the command table's own argument failures.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "lib/command_table.hpp"

namespace vexo::shell {

struct ArgumentError {
  std::string text;
};

std::variant<std::string, ArgumentError> text_argument(const CallArguments& arguments,
                                                       std::string_view operation,
                                                       std::string_view key);

}  // namespace vexo::shell
