#include "shell/win/setup_failure.hpp"

#include <cstdio>

#include "shell/start_up_failure.hpp"
#include "shell/win/window/runtime_dialog.hpp"

namespace vexo::shell::win {

std::string hresult_text(HRESULT result) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%08lX", static_cast<unsigned long>(result));
  return text;
}

// ERROR_PRODUCT_UNINSTALLED: the runtime was there and has been removed; the user needs it
// installed again just the same.
bool means_runtime_missing(HRESULT result) {
  return result == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) ||
         result == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND) ||
         result == HRESULT_FROM_WIN32(ERROR_PRODUCT_UNINSTALLED);
}

SetupFailure webview_error(HRESULT result, const std::string& what) {
  if (means_runtime_missing(result)) {
    return {.error = {"the WebView2 Runtime was not found (" + hresult_text(result) + ")"},
            .runtime_missing = true};
  }
  return {.error = {what + " could not be created (" + hresult_text(result) + ")"}};
}

SetupFailure loader_error(DWORD system_error) {
  return {.error = {"the WebView2 loader could not be loaded (error " +
                    std::to_string(system_error) + ")"},
          .runtime_missing = true};
}

void fail_setup(const SetupFailure& failure) {
  if (failure.runtime_missing) {
    show_runtime_missing_dialog();
  }
  fail_start_up(setup_failure_message(failure.error));
}

}  // namespace vexo::shell::win
