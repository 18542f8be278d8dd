// Where the web view keeps its profile (storage, cache) between runs: the user's local
// application data, in a folder named by the application identifier.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vexo::shell::win {

// `local_app_data` joined with the identifier.
std::wstring profile_folder_in(std::wstring_view local_app_data, std::string_view identifier);

// The folder for this user; nothing when the system names no local application data folder.
std::optional<std::wstring> profile_folder(std::string_view identifier);

}  // namespace vexo::shell::win
