#include "shell/bridge/call_intake.hpp"

#include <atomic>
#include <exception>
#include <memory>
#include <utility>
#include <variant>

namespace vexo::shell {
namespace {

// Shared by the copies of one call's completion: the first to complete takes the reply; a reply
// never taken is released on the main thread when the last copy goes, wherever that is.
class PendingReply {
 public:
  PendingReply(SendReply send, PostToMain post)
      : send_(new SendReply(std::move(send))), post_(post) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  ~PendingReply() {
    if (SendReply* left = send_.exchange(nullptr)) {
      post_([left] { delete left; });
    }
  }

  // The reply for the first caller; null for every later one.
  SendReply* take() { return send_.exchange(nullptr); }

 private:
  std::atomic<SendReply*> send_;
  const PostToMain post_;
};

// Nothing may be thrown into the web view: a failure while taking or dispatching a call still
// ends it, with the reason.
void refuse_with(const Completion& complete, const std::exception& error) {
  try {
    complete(failed_outcome(std::string("call refused: ") + error.what()));
  } catch (...) {
  }
}

}  // namespace

void CallIntake::take(PostedCall posted, SendReply send) {
  take([&posted] { return std::move(posted); }, std::move(send));
}

void CallIntake::take(const std::function<PostedCall()>& read, SendReply send) {
  const Completion complete = completion_for(std::move(send));
  try {
    PostedCall posted = read();
    if (auto admitted = admit_call(posted, key_); !succeeded(admitted)) {
      complete(failed_outcome(std::get<Failure>(admitted).text));
      return;
    }
    if (!dispatch_) {
      complete(failed_outcome("call refused: the window is not ready"));
      return;
    }
    Call call{.command = std::move(*posted.command),
              .arguments = std::move(*posted.arguments),
              .complete = complete};
    // On a later turn of the loop, not inside the web view's event: a facility may run modal
    // shell code (the opener, reveal), and every other event of the web view would wait for it.
    post_([this, call = std::move(call)]() mutable { dispatch_now(std::move(call)); });
  } catch (const std::exception& error) {
    refuse_with(complete, error);
  }
}

void CallIntake::dispatch_now(Call call) const {
  const Completion complete = call.complete;
  try {
    dispatch_(std::move(call));  // the one place calls leave the bridge
  } catch (const std::exception& error) {
    refuse_with(complete, error);
  }
}

Completion CallIntake::completion_for(SendReply send) {
  auto pending = std::make_shared<PendingReply>(std::move(send), post_);
  const std::uint64_t document = document_;
  // Any thread may complete; the answer always goes through the main thread.
  return [this, pending, document](CallOutcome outcome) {
    SendReply* taken = pending->take();
    if (taken == nullptr) {
      return;
    }
    post_([this, taken, document, outcome = std::move(outcome)] {
      const std::unique_ptr<SendReply> owned(taken);
      if (document == document_) {
        (*owned)(outcome);
      }
    });
  };
}

}  // namespace vexo::shell
