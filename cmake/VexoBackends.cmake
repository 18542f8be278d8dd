# The platform backends, in one list: each is a folder src/shell/NAME with its target
# vexo_shell_NAME (what it provides: src/shell/backend.hpp) and its tests in tests/shell/NAME.
# The layer check reads the list too. The one built follows the target system: GTK and
# WebKitGTK on Linux, Win32 and WebView2 on Windows, the latter only with the WebView2 SDK at
# hand (without it the core and its tests still build, the backend and the program do not).
set(VEXO_BACKENDS gtk win)
if(WIN32)
  set(VEXO_BACKEND win)
  if(VEXO_WEBVIEW2_SDK_DIR)
    set(VEXO_BACKEND_AVAILABLE ON)
  else()
    set(VEXO_BACKEND_AVAILABLE OFF)
  endif()
else()
  set(VEXO_BACKEND gtk)
  set(VEXO_BACKEND_AVAILABLE ON)
endif()
