// What every object of the stand-in checks first: the call comes from the UI thread (else the
// runtime's wrong-thread error, and nothing happens), and the object is still open.
#pragma once

#include <windows.h>

#include <memory>

#include "ui_queue.hpp"

namespace vexo::stand_in {

// Shared by a web view and the objects it hands out: set once Close ran or the browser is gone.
struct Lifetime {
  bool closed = false;
};

class UiBound {
 public:
  UiBound(UiQueue* queue, std::shared_ptr<Lifetime> lifetime = nullptr)
      : queue_(queue), lifetime_(std::move(lifetime)) {}

 protected:
  HRESULT guard() const {
    if (!queue_->on_ui_thread()) {
      return RPC_E_WRONG_THREAD;
    }
    if (lifetime_ && lifetime_->closed) {
      return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    }
    return S_OK;
  }
  UiQueue* queue() const { return queue_; }

 private:
  UiQueue* queue_;
  std::shared_ptr<Lifetime> lifetime_;
};

#define STAND_IN_GUARD()                                    \
  do {                                                      \
    if (const HRESULT guarded = guard(); FAILED(guarded)) { \
      return guarded;                                       \
    }                                                       \
  } while (false)

}  // namespace vexo::stand_in
