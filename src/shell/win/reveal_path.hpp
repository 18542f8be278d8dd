// Which paths the page may have revealed in Explorer.
#pragma once

#include <string_view>

namespace vexo::shell::win {

// True for a path on a local drive ("C:\dir\file", "C:/dir/file"). Anything else is refused before
// the file system is asked: a UNC path ("\\host\share\…") or a device path would make Windows
// contact that host (and offer it the user's credentials) merely by looking the item up, and a
// relative path depends on a working folder the page knows nothing of.
bool is_local_drive_path(std::wstring_view path);

}  // namespace vexo::shell::win
