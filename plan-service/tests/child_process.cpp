/*
 * Runs helper programs for the tests and collects their output through a pipe, under time limits.
 * Spawn hands back the pid and the read end of the pipe, which its caller has to close. A child
 * that keeps running is followed with ReadLine and WaitForExit, while Run goes through the whole
 * sequence for a tool that ends by itself.
 */
#include "child_process.hpp"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

namespace vexo::plan::testing {

std::optional<Child> Spawn(const std::vector<std::string>& argv) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) {
    return std::nullopt;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
  std::vector<char*> raw;
  // The pointers refer to the strings in `argv`, which outlive the call; posix_spawn needs the
  // array to end in a null pointer.
  for (const std::string& argument : argv) {
    raw.push_back(const_cast<char*>(argument.c_str()));
  }
  raw.push_back(nullptr);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must go, or reads would not see end of output once the child exits.
  close(pipe_fds[1]);
  if (failed != 0) {
    close(pipe_fds[0]);
    return std::nullopt;
  }
  return Child{pid, pipe_fds[0]};
}

std::optional<std::string> ReadLine(int fd, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string line;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      return std::nullopt;
    }
    pollfd watch{fd, POLLIN, 0};
    if (poll(&watch, 1, static_cast<int>(left.count())) <= 0) {
      continue;
    }
    char byte = 0;
    // One byte at a time, so output after the newline stays in the pipe for the next call.
    if (read(fd, &byte, 1) != 1) {
      return std::nullopt;
    }
    if (byte == '\n') {
      return line;
    }
    line.push_back(byte);
  }
}

std::optional<int> WaitForExit(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      return status;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

std::optional<Captured> Run(const std::vector<std::string>& argv) {
  auto child = Spawn(argv);
  if (!child) {
    return std::nullopt;
  }
  Captured captured;
  char buffer[4096];
  // Drains the pipe before waiting, since a child blocked on a full pipe cannot exit. The 30 s
  // limit applies to each silence, not to the whole run.
  for (;;) {
    pollfd watch{child->stdout_fd, POLLIN, 0};
    if (poll(&watch, 1, 30'000) <= 0) {
      break;
    }
    const ssize_t count = read(child->stdout_fd, buffer, sizeof buffer);
    if (count <= 0) {
      break;
    }
    captured.output.append(buffer, static_cast<size_t>(count));
  }
  close(child->stdout_fd);
  auto status = WaitForExit(child->pid, std::chrono::seconds(30));
  if (!status) {
    kill(child->pid, SIGKILL);
    // Reaps the killed child so that no zombie stays behind.
    waitpid(child->pid, nullptr, 0);
    return std::nullopt;
  }
  // A child ended by a signal has no exit code and is reported as -1.
  captured.exit_code = WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
  return captured;
}

}  // namespace vexo::plan::testing
