#include "shell/win/installed_runtime.hpp"

#include <utility>

#include "shell/win/web_view/environment_options.hpp"
#include "shell/win/web_view/profile_folder.hpp"

namespace vexo::shell::win {

std::variant<InstalledRuntime, SetupFailure> find_installed_runtime(std::string_view identifier) {
  auto loaded = WebView2Loader::load();
  if (auto* error = std::get_if<SetupFailure>(&loaded)) {
    return std::move(*error);
  }
  auto profile = profile_folder(identifier);
  if (!profile) {
    return SetupFailure{.error = {"the user's local application data folder is unknown"}};
  }
  return InstalledRuntime{.loader = std::move(std::get<WebView2Loader>(loaded)),
                          .environment = EnvironmentRequest{
                              .browser_folder = {},
                              .profile_folder = std::move(*profile),
                              .options = make_environment_options(environment_settings())}};
}

}  // namespace vexo::shell::win
