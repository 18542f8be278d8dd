// A FacilityHost that records what reaches it, so tests can tell refused calls never did.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shell/facility_host.hpp"

namespace vexo::shell::testing {

class RecordingHost : public FacilityHost {
 public:
  WindowSnapshot snapshot{"Kelvaro", 1180, 780, 1190, 820, 50, 60, 2.0, true, false, "dark"};
  // Empty: the operation succeeds.
  std::string open_url_error;
  std::string reveal_item_error;

  int snapshots_taken = 0;
  std::vector<std::string> opened_urls;
  std::vector<std::string> revealed_paths;

  WindowSnapshot window_snapshot() override {
    ++snapshots_taken;
    return snapshot;
  }
  std::optional<std::string> open_url(const std::string& url) override {
    opened_urls.push_back(url);
    return failure(open_url_error);
  }
  std::optional<std::string> reveal_item(const std::string& path) override {
    revealed_paths.push_back(path);
    return failure(reveal_item_error);
  }

  static std::optional<std::string> failure(const std::string& text) {
    if (text.empty()) {
      return std::nullopt;
    }
    return text;
  }

  bool untouched() const {
    return snapshots_taken == 0 && opened_urls.empty() && revealed_paths.empty();
  }
};

}  // namespace vexo::shell::testing
