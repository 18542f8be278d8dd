#include "decision.hpp"

#include <utility>

namespace vexo::stand_in {

HRESULT Decision::take_deferral(UiQueue* queue, ICoreWebView2Deferral** out) {
  if (out == nullptr) {
    return E_POINTER;
  }
  if (handlers_done_) {
    // The event is over: its answer went with the handlers' return.
    *out = nullptr;
    return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
  }
  deferred_ = true;
  *out = new Deferral(queue, shared_from_this());
  return S_OK;
}

void Decision::handlers_returned() {
  handlers_done_ = true;
  if (!deferred_ || completed_) {
    finish();
  }
}

bool Decision::complete() {
  if (completed_) {
    return false;
  }
  completed_ = true;
  if (handlers_done_) {
    finish();
  }
  return true;
}

void Decision::finish() {
  if (!finished_) {
    finished_ = true;
    // Dropped as it runs: it may hold the event's arguments, which hold this decision.
    if (auto finish = std::exchange(finish_, nullptr)) {
      finish();
    }
  }
}

void* Deferral::interface_for(REFIID iid) {
  return IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ICoreWebView2Deferral)
             ? static_cast<ICoreWebView2Deferral*>(this)
             : nullptr;
}

}  // namespace vexo::stand_in
