// Brings the page back when the web process ends under it: WebKit then keeps showing the last
// picture of the page, with no script, no form and no new process until something loads.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "shell/bridge/call_intake.hpp"

namespace vexo::shell::gtk {

// Watches `view` for a crashed web process and, as the shell's recovery policy decides, loads
// `document` again or tells the user in a message over `window`; the calls in flight go with
// the lost page (`intake` drops their answers). The signal owns what it needs.
void recover_page_after_crashes(WebKitWebView* view, GtkWindow* window, std::string document,
                                std::shared_ptr<CallIntake> intake);

}  // namespace vexo::shell::gtk
