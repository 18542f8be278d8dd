/*
 * Measures processor time and peak memory on Linux from the kernel's own accounting. child_peak
 * forks a program with its standard output on a pipe, polls until it ends or the limit passes,
 * then collects what it printed. The peak comes from the resource usage that wait4 fills in when
 * it reaps the child.
 */
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "process_probe.hpp"

namespace bench {

using Clock = std::chrono::steady_clock;

const bool kChildPeakMeasured = true;

double process_cpu_ms() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

ChildPeak child_peak(const std::vector<std::string>& arguments, std::chrono::seconds limit) {
  int out[2];
  ChildPeak result;
  if (pipe(out) != 0) {
    return result;
  }
  const auto started = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv;
    for (const std::string& a : arguments) {
      argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // The parent must drop its copy of the write end, or the read loop below would never see end of
  // file.
  close(out[1]);
  int status = 0;
  rusage usage{};
  while (true) {
    const pid_t ended = wait4(child, &status, WNOHANG, &usage);
    if (ended == child) {
      // False when a signal ended the child; a failed execv counts as ended, through its exit code
      // 127.
      result.ended = WIFEXITED(status);
      break;
    }
    if (Clock::now() - started > limit) {
      kill(child, SIGKILL);
      wait4(child, &status, 0, &usage);
      break;
    }
    usleep(20000);
  }
  result.seconds = std::chrono::duration<double>(Clock::now() - started).count();
  // Linux reports ru_maxrss in KiB, so 51200 becomes 50.0 MiB.
  result.peak_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0) {
    result.output.append(buffer, static_cast<std::size_t>(n));
  }
  close(out[0]);
  while (!result.output.empty() && result.output.back() == '\n') {
    result.output.pop_back();
  }
  return result;
}

}  // namespace bench
