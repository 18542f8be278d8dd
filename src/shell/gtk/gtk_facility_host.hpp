// The GTK side of the shell facilities the page may reach: readings of the main window and the
// desktop's URL opener and file manager. Main thread only; the desktop requests run
// asynchronously and complete on the main loop.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "shell/access/facility_host.hpp"

namespace vexo::shell::gtk {

class GtkFacilityHost final : public FacilityHost {
 public:
  // Both must outlive the host. `content` is the widget that fills the client area (the web
  // view); its allocation is the inner size once it is laid out.
  GtkFacilityHost(GtkWindow* window, GtkWidget* content) : window_(window), content_(content) {}

  WindowSnapshot window_snapshot() override;
  void open_url(const std::string& url, HostCompletion done) override;
  void reveal_item(const std::string& path, HostCompletion done) override;

 private:
  GtkWindow* window_;
  GtkWidget* content_;
};

}  // namespace vexo::shell::gtk
