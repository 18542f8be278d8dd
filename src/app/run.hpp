// The program's one entry function.
#pragma once

namespace vexo {

// Assembles the application, opens the main window and runs the event loop. Never returns: the
// process ends with status 0 when the window closes, or abnormally when start-up fails.
[[noreturn]] void run();

}  // namespace vexo
