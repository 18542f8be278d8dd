// A document script that keeps a mouse's back and forward buttons from stepping through the
// page's history.
#pragma once

#include <string>

namespace vexo::shell::win {

// WebView2 goes back and forward on those buttons whatever its settings say, and a step back
// loads the document afresh, without what was typed. The runtime leaves them alone when the
// page cancels their mouseup, which this script, run first in every frame, does. The navigation
// lock refuses such a step too where the runtime names a navigation's kind; this guard serves the
// runtimes that do not.
std::string history_buttons_guard();

}  // namespace vexo::shell::win
