#pragma once
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vexo::plan::testing {

// A started program whose standard output the test reads through a pipe.
struct Child {
  pid_t pid = -1;
  int stdout_fd = -1;
};

// Starts `argv[0]` without a shell; standard error is inherited.
std::optional<Child> Spawn(const std::vector<std::string>& argv);

// One line of output without its newline; nothing on end of output or when `timeout` passes.
std::optional<std::string> ReadLine(int fd, std::chrono::milliseconds timeout);

// The exit status as from waitpid; nothing when the child is still running after `timeout`.
std::optional<int> WaitForExit(pid_t pid, std::chrono::milliseconds timeout);

struct Captured {
  int exit_code = -1;
  std::string output;
};

// Runs a tool to its end and returns what it printed; nothing if it could not start or hung.
std::optional<Captured> Run(const std::vector<std::string>& argv);

}  // namespace vexo::plan::testing
