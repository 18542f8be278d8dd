// The program's command-line arguments as UTF-8, whatever the system's code page: Windows hands
// main() its arguments in the ANSI code page, where text outside it (Chinese on a Western
// system) is already lost as "?".
#pragma once

#include <string>
#include <vector>

namespace vexo::platform {

// `argc` and `argv` are main()'s; where they are already UTF-8 they are taken as they are.
std::vector<std::string> command_line_utf8(int argc, char** argv);

}  // namespace vexo::platform
