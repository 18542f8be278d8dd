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

namespace vexo::testing {

class ScopedEnvironment {
 public:
  ScopedEnvironment() = default;
  ~ScopedEnvironment() {
    // Newest first, so that a variable changed twice ends with its value from before the test.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        unsetenv(it->first.c_str());
      }
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  // False if the variable could not be set.
  bool set(const std::string& name, const std::string& value) {
    remember(name);
    return setenv(name.c_str(), value.c_str(), 1) == 0;
  }

  bool unset(const std::string& name) {
    remember(name);
    return unsetenv(name.c_str()) == 0;
  }

 private:
  void remember(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    saved_.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
  }

  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace vexo::testing
