// Replaces the desktop's default handlers for http, https and folders with a recorder that
// appends every address it is asked to open to a file. Must be installed before anything asks
// GIO about applications: GIO reads these folders once.
#pragma once

#include <string>
#include <vector>

namespace vexo::shell::testing {

class DesktopRecorder {
 public:
  // Creates the handler and points XDG_DATA_DIRS, XDG_DATA_HOME and XDG_CONFIG_HOME at it.
  explicit DesktopRecorder(const std::string& folder);

  // The addresses opened so far; waits (bounded) until at least `count` arrived.
  std::vector<std::string> opened(std::size_t count) const;

 private:
  std::string record_file_;
};

}  // namespace vexo::shell::testing
