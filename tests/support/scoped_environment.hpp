// Environment variables changed for one test and put back afterwards.
//
// The variables are process-wide. googletest runs the tests of one process one after another, so
// changing them for the length of a test is safe as long as nothing of the test's own runs on in
// the background; CTest's parallel runs are separate processes.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform.hpp"

namespace vexo::testing {

class ScopedEnvironment {
 public:
  ScopedEnvironment() = default;
  ~ScopedEnvironment() {
    // Newest first, so that a variable changed twice ends with its value from before the test.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        set_environment_variable(it->first, *it->second);
      } else {
        unset_environment_variable(it->first);
      }
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  // False if the variable could not be set. On Windows an empty value removes the variable.
  bool set(const std::string& name, const std::string& value) {
    remember(name);
    return set_environment_variable(name, value);
  }

  bool unset(const std::string& name) {
    remember(name);
    return unset_environment_variable(name);
  }

 private:
  void remember(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    saved_.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
  }

  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace vexo::testing
