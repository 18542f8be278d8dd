// A FacilityHost that records what reaches it, so tests can tell refused calls never did. It
// completes desktop requests at once, or, with `hold_requests`, keeps their completions for the
// test to finish later, as a real desktop answers after the call has returned.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "shell/access/facility_host.hpp"

namespace vexo::shell::testing {

class RecordingHost : public FacilityHost {
 public:
  WindowSnapshot snapshot{"Kelvaro", 1180, 780, 1190, 820, 50, 60, 2.0, true, false, "dark"};
  // Empty: the operation succeeds.
  std::string open_url_error;
  std::string reveal_item_error;

  bool hold_requests = false;
  std::vector<HostCompletion> held;

  int snapshots_taken = 0;
  std::vector<std::string> opened_urls;
  std::vector<std::string> revealed_paths;

  WindowSnapshot window_snapshot() override {
    ++snapshots_taken;
    return snapshot;
  }
  void open_url(const std::string& url, HostCompletion done) override {
    opened_urls.push_back(url);
    answer(std::move(done), open_url_error);
  }
  void reveal_item(const std::string& path, HostCompletion done) override {
    revealed_paths.push_back(path);
    answer(std::move(done), reveal_item_error);
  }

  void answer(HostCompletion done, const std::string& error) {
    if (hold_requests) {
      held.push_back(std::move(done));
    } else {
      done(failure(error));
    }
  }

  static Outcome<Done> failure(const std::string& text) {
    if (text.empty()) {
      return Done{};
    }
    return Failure{text};
  }

  bool untouched() const {
    return snapshots_taken == 0 && opened_urls.empty() && revealed_paths.empty();
  }
};

}  // namespace vexo::shell::testing
