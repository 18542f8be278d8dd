/*
 * Asks Windows for the user's local application data folder and appends the identifier; it builds
 * a path and creates no folder.
 */
#include "shell/win/web_view/profile_folder.hpp"

#include <windows.h>
// After windows.h.
#include <knownfolders.h>
#include <shlobj.h>

#include "shell/win/com/handles.hpp"
#include "shell/win/com/wide_text.hpp"

namespace vexo::shell::win {

std::wstring profile_folder_in(std::wstring_view local_app_data, std::string_view identifier) {
  std::wstring folder(local_app_data);
  // "C:\Data" and "C:\Data\" both give "C:\Data\app"; an empty base gets no separator.
  if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') {
    folder += L'\\';
  }
  return folder + widen(identifier);
}

std::optional<std::wstring> profile_folder(std::string_view identifier) {
  CoTaskText local_app_data;
  // The text is taken over once the call's statement has ended.
  const HRESULT found =
      SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, put(local_app_data));
  // An empty text counts as a failure too, or the identifier alone would become a relative path.
  if (FAILED(found) || view_of(local_app_data).empty()) {
    return std::nullopt;
  }
  return profile_folder_in(view_of(local_app_data), identifier);
}

}  // namespace vexo::shell::win
