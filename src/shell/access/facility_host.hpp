// The platform side of the shell's own facilities that the page may reach. Implemented by each
// backend (gtk or win); called on the main thread only after the permission check allowed the call.
#pragma once

#include <functional>
#include <string>

#include "json/outcome.hpp"

namespace vexo::shell {

struct WindowSnapshot {
  std::string title;
  int inner_width = 0, inner_height = 0;  // logical pixels
  int outer_width = 0, outer_height = 0;
  int x = 0, y = 0;
  double scale_factor = 1.0;
  bool maximized = false;
  bool focused = false;
  std::string theme;  // "light" or "dark"
};

// How a desktop request ended: Done, or the Failure that says why. Called exactly once, on the
// main thread; at once when the request is refused before it starts.
using HostCompletion = std::function<void(Outcome<Done>)>;

class FacilityHost {
 public:
  virtual ~FacilityHost() = default;
  virtual WindowSnapshot window_snapshot() = 0;
  // Hands the address to the desktop's default handler; a Failure when launching failed. The
  // address (one the opener's scope allows, written out afresh) and the path below hold no NUL:
  // the caller refuses those first.
  virtual void open_url(const std::string& url, HostCompletion done) = 0;
  // Shows the item in the file manager; a Failure when it could not.
  virtual void reveal_item(const std::string& path, HostCompletion done) = 0;
};

}  // namespace vexo::shell
