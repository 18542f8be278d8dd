#include "shell/start_up_failure.hpp"

#include <cstdio>
#include <cstdlib>

namespace vexo::shell {

void fail_start_up(std::string_view message) {
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  std::_Exit(EXIT_FAILURE);
}

std::string setup_failure_message(const Failure& error) {
  return "Failed to setup app: " + error.text;
}

}  // namespace vexo::shell
