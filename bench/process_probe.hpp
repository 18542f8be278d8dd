// What bench-exchange reads of processes, per system: this process's processor time, and the
// peak resident size of a child run to its end (Linux only).
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace bench {

// Processor time of this whole process (every thread) so far, in milliseconds.
double process_cpu_ms();

struct ChildPeak {
  double peak_mib = 0;
  bool ended = false;  // by itself, before the limit
  double seconds = 0;
  std::string output;  // its standard output, trailing newlines removed
};

// Whether child_peak measures anything on this system.
extern const bool kChildPeakMeasured;

// Runs ARGUMENTS[0] with the rest and waits at most `limit` (then kills it).
ChildPeak child_peak(const std::vector<std::string>& arguments, std::chrono::seconds limit);

}  // namespace bench
