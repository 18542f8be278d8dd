// What the file says it is, read before it runs: an executable, not a DLL (its PE header), and
// by its version resource a Microsoft Corporation file. Microsoft's signature alone is not
// enough: Microsoft signs DLLs and tools too, and any of them would otherwise be run with
// /silent /install. The product, description, original file name, file version and machine
// are printed, not pinned: no genuine file here confirms them, and a wrong guess would refuse
// the real bootstrapper on every machine.
#pragma once

#include <windows.h>

namespace vexo::webview2_setup {

// `file` is the held handle of `path`. True when it is an EXE whose version resource names
// Microsoft Corporation as its company; false after a line that says why. One line describes
// the file either way.
bool is_an_installer_of_microsofts(HANDLE file, const wchar_t* path);

}  // namespace vexo::webview2_setup
