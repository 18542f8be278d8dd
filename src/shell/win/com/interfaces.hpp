// Each COM interface the program names, paired once with its identifier: make_handler<I> and
// query<I> find it here, so no call site writes an IID beside its interface. (MinGW links the
// SDK's IID_ constants but not __uuidof.)
#pragma once

#include "shell/win/com/handles.hpp"
#include "shell/win/com/webview2.hpp"

namespace vexo::shell::win {

// No identifier for an interface that is not listed below.
template <class Interface>
struct InterfaceId;

#define VEXO_INTERFACE_ID(Interface)                    \
  template <>                                           \
  struct InterfaceId<Interface> {                       \
    static const IID& get() { return IID_##Interface; } \
  };

// Queried.
VEXO_INTERFACE_ID(IUnknown)
VEXO_INTERFACE_ID(ICoreWebView2)
VEXO_INTERFACE_ID(ICoreWebView2_2)
VEXO_INTERFACE_ID(ICoreWebView2_4)
VEXO_INTERFACE_ID(ICoreWebView2_22)
VEXO_INTERFACE_ID(ICoreWebView2NavigationStartingEventArgs3)
VEXO_INTERFACE_ID(ICoreWebView2Settings3)
VEXO_INTERFACE_ID(ICoreWebView2Settings4)
VEXO_INTERFACE_ID(ICoreWebView2Settings5)
VEXO_INTERFACE_ID(ICoreWebView2EnvironmentOptions)
VEXO_INTERFACE_ID(ICoreWebView2EnvironmentOptions2)
VEXO_INTERFACE_ID(ICoreWebView2EnvironmentOptions5)
VEXO_INTERFACE_ID(ICoreWebView2EnvironmentOptions6)
// Handlers the program implements.
VEXO_INTERFACE_ID(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler)
VEXO_INTERFACE_ID(ICoreWebView2ContentLoadingEventHandler)
VEXO_INTERFACE_ID(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler)
VEXO_INTERFACE_ID(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler)
VEXO_INTERFACE_ID(ICoreWebView2DOMContentLoadedEventHandler)
VEXO_INTERFACE_ID(ICoreWebView2DownloadStartingEventHandler)
VEXO_INTERFACE_ID(ICoreWebView2NavigationCompletedEventHandler)
VEXO_INTERFACE_ID(ICoreWebView2NavigationStartingEventHandler)
VEXO_INTERFACE_ID(ICoreWebView2NewWindowRequestedEventHandler)
VEXO_INTERFACE_ID(ICoreWebView2PermissionRequestedEventHandler)
VEXO_INTERFACE_ID(ICoreWebView2ProcessFailedEventHandler)
VEXO_INTERFACE_ID(ICoreWebView2WebMessageReceivedEventHandler)
VEXO_INTERFACE_ID(ICoreWebView2WebResourceRequestedEventHandler)

#undef VEXO_INTERFACE_ID

template <class Interface>
const IID& iid_of() {
  return InterfaceId<Interface>::get();
}

// The same object as `Wanted`, or null when it has no such interface.
template <class Wanted, class Held>
ComPtr<Wanted> query(const ComPtr<Held>& object) {
  ComPtr<Wanted> other;
  if (!object ||
      FAILED(object->QueryInterface(iid_of<Wanted>(), reinterpret_cast<void**>(other.put())))) {
    return {};
  }
  return other;
}

}  // namespace vexo::shell::win
