// The answer that an event's handlers give, finished exactly once: when the handlers have
// returned, or later, when the deferral they took is completed (on the UI thread, once).
#pragma once

#include <functional>
#include <memory>

#include "WebView2.h"
#include "shell/win/com/object.hpp"
#include "stubs.hpp"
#include "ui_bound.hpp"

namespace vexo::stand_in {

class Decision : public std::enable_shared_from_this<Decision> {
 public:
  // What finishing does; set once, before the handlers run.
  void set_finish(std::function<void()> finish) { finish_ = std::move(finish); }

  HRESULT take_deferral(UiQueue* queue, ICoreWebView2Deferral** out);
  // After the last handler returned: finishes now unless a deferral holds it back.
  void handlers_returned();
  // From the deferral; false when it was completed before.
  bool complete();

 private:
  void finish();

  std::function<void()> finish_;
  bool handlers_done_ = false;
  bool deferred_ = false;
  bool completed_ = false;
  bool finished_ = false;
};

class Deferral final : public shell::win::ComObject<StubICoreWebView2Deferral>, private UiBound {
 public:
  Deferral(UiQueue* queue, std::shared_ptr<Decision> decision)
      : UiBound(queue), decision_(std::move(decision)) {}
  HRESULT STDMETHODCALLTYPE Complete() override {
    STAND_IN_GUARD();
    return decision_->complete() ? S_OK : HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
  }

 private:
  ~Deferral() override = default;
  void* interface_for(REFIID iid) override;
  std::shared_ptr<Decision> decision_;
};

}  // namespace vexo::stand_in
