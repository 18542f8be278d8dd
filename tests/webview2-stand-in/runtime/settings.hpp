// The web view's settings as the app puts them. Each value the app sets is written to the record
// file (VEXO_STAND_IN_RECORD), so the tests see the settings as the runtime receives them;
// the web-message switch is honoured, and the browser-keys and zoom-control switches are passed
// on to the page.
#pragma once

#include <functional>
#include <string>

#include "event_args.hpp"

namespace vexo::stand_in {

// Each put runs the same path: store the value, write it to the record, then tell the listener if
// the setting has one. Getters return the stored value, so the app reads back what it put.
class Settings final : public ComObject<StubICoreWebView2Settings5>, private UiBound {
 public:
  // `browser_keys_changed` hears each value put for AreBrowserAcceleratorKeysEnabled,
  // `zoom_control_changed` each one put for IsZoomControlEnabled.
  Settings(UiQueue* queue, std::shared_ptr<Lifetime> lifetime,
           std::function<void(bool)> browser_keys_changed,
           std::function<void(bool)> zoom_control_changed)
      : UiBound(queue, std::move(lifetime)),
        browser_keys_changed_(std::move(browser_keys_changed)),
        zoom_control_changed_(std::move(zoom_control_changed)) {}
  // A plain read for the runtime's own code, without the guard and the HRESULT of
  // get_IsWebMessageEnabled.
  bool web_messages() const { return web_messages_; }

// Defines the getter and setter of one setting. `then` is an expression run last, so it sees the
// new field and the record line is already written. For example, put_IsZoomControlEnabled(FALSE)
// sets zoom_control_ to false, records "setting IsZoomControlEnabled: off" and calls
// zoom_control_changed_(false). Putting the same value again records and calls again.
#define STAND_IN_SETTING_WITH(Name, field, then)                              \
  HRESULT STDMETHODCALLTYPE get_##Name(BOOL* value) override {                \
    STAND_IN_GUARD();                                                         \
    STAND_IN_OUT(value);                                                      \
    *value = field;                                                           \
    return S_OK;                                                              \
  }                                                                           \
  HRESULT STDMETHODCALLTYPE put_##Name(BOOL value) override {                 \
    STAND_IN_GUARD();                                                         \
    field = value != FALSE;                                                   \
    record_line(std::string("setting " #Name ": ") + (field ? "on" : "off")); \
    then;                                                                     \
    return S_OK;                                                              \
  }
// The (void)0 gives the setter's `then;` something harmless to expand to.
#define STAND_IN_SETTING(Name, field) STAND_IN_SETTING_WITH(Name, field, (void)0)
  // `Name` has to match the COM method's name exactly: it is pasted into get_ and put_, which are
  // overrides, and is also the text the tests find in the record.
  STAND_IN_SETTING(IsScriptEnabled, scripts_)
  STAND_IN_SETTING(IsWebMessageEnabled, web_messages_)
  STAND_IN_SETTING(AreDefaultScriptDialogsEnabled, dialogs_)
  STAND_IN_SETTING(IsStatusBarEnabled, status_bar_)
  STAND_IN_SETTING(AreDevToolsEnabled, dev_tools_)
  STAND_IN_SETTING(AreDefaultContextMenusEnabled, context_menus_)
  STAND_IN_SETTING(AreHostObjectsAllowed, host_objects_)
  STAND_IN_SETTING_WITH(IsZoomControlEnabled, zoom_control_, zoom_control_changed_(zoom_control_))
  STAND_IN_SETTING(IsBuiltInErrorPageEnabled, error_page_)
  STAND_IN_SETTING_WITH(AreBrowserAcceleratorKeysEnabled, accelerator_keys_,
                        browser_keys_changed_(accelerator_keys_))
  STAND_IN_SETTING(IsPasswordAutosaveEnabled, password_autosave_)
  STAND_IN_SETTING(IsGeneralAutofillEnabled, autofill_)
  STAND_IN_SETTING(IsPinchZoomEnabled, pinch_zoom_)
#undef STAND_IN_SETTING
#undef STAND_IN_SETTING_WITH

 private:
  ~Settings() override = default;
  // Both callbacks must hold a function, since the setters call them unchecked and an empty
  // std::function throws when called.
  std::function<void(bool)> browser_keys_changed_;
  std::function<void(bool)> zoom_control_changed_;
  // All five versions are offered unconditionally; there is no switch for an older runtime as in
  // NavigationStartingArgs.
  void* interface_for(REFIID iid) override {
    return answer_for<ICoreWebView2Settings5>(
        this, iid,
        {&IID_ICoreWebView2Settings, &IID_ICoreWebView2Settings2, &IID_ICoreWebView2Settings3,
         &IID_ICoreWebView2Settings4, &IID_ICoreWebView2Settings5});
  }
  // The runtime's defaults.
  bool scripts_ = true;
  bool web_messages_ = true;
  bool dialogs_ = true;
  bool status_bar_ = true;
  bool dev_tools_ = true;
  bool context_menus_ = true;
  bool host_objects_ = true;
  bool zoom_control_ = true;
  bool error_page_ = true;
  bool accelerator_keys_ = true;
  // The one setting that starts off.
  bool password_autosave_ = false;
  bool autofill_ = true;
  bool pinch_zoom_ = true;
};

}  // namespace vexo::stand_in
