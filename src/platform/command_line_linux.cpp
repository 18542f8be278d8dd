#include "platform/command_line.hpp"

namespace vexo::platform {

std::vector<std::string> command_line_utf8(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

}  // namespace vexo::platform
