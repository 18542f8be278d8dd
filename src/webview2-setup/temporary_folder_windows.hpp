// Where the installer's private folder goes, under which name, and what earlier runs left there.
//   - GetTempPath2W where Windows has it (as SYSTEM: C:\Windows\SystemTemp, which users cannot
//     write into), else GetTempPathW (as SYSTEM: C:\Windows\Temp, which they can);
//   - "webview2-setup-" and 32 random hex digits (BCryptGenRandom), so that nobody can plant a
//     name before it is made;
//   - a run killed before it removed its folder left it behind: folders of exactly that pattern,
//     untouched for over an hour and owned by this account, are removed with the file in them.
#pragma once

#include <windows.h>

namespace vexo::webview2_setup {

inline constexpr const wchar_t* kFolderPrefix = L"webview2-setup-";

// The temporary folder with a trailing backslash; false when there is none.
bool temporary_root(wchar_t (&root)[MAX_PATH]);

// kFolderPrefix and 32 random hex digits; false after a line when no random number comes.
bool random_folder_name(wchar_t (&name)[48]);

// Removes what earlier runs of this account left in `root`, one line for each folder removed.
void remove_leftovers(const wchar_t* root);

}  // namespace vexo::webview2_setup
