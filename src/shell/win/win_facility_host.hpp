// The Windows side of the shell facilities the page may reach: readings of the main window, the
// default handler of an address, and Explorer for revealing an item. Main thread only.
#pragma once

#include <windows.h>

#include <string>

#include "shell/access/facility_host.hpp"

namespace vexo::shell::win {

class WinFacilityHost final : public FacilityHost {
 public:
  // `window` must outlive the host.
  explicit WinFacilityHost(HWND window) : window_(window) {}

  WindowSnapshot window_snapshot() override;
  void open_url(const std::string& url, HostCompletion done) override;
  void reveal_item(const std::string& path, HostCompletion done) override;

 private:
  HWND window_;
};

}  // namespace vexo::shell::win
