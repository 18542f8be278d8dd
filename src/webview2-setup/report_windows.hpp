// One line per step on standard output, "webview2-setup: " first, in UTF-8: the NSIS details
// list and the MSI log show them as they come.
#pragma once

namespace vexo::webview2_setup {

// printf-style with wide arguments (%ls for strings); the line is cut at 1000 characters.
void say(const wchar_t* format, ...);

}  // namespace vexo::webview2_setup
