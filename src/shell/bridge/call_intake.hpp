// How a call the page posts is taken, once for every backend. The backend reads its native
// message into a PostedCall and says how a reply reaches the page that asked; everything between
// is here: admission, readiness, dispatch on a later turn of the loop, the exception rule, one
// answer per call, the answer on the main thread, and the dropping of answers whose page has gone.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "commands/call.hpp"
#include "shell/bridge/protocol.hpp"

namespace vexo::shell {

// The backend's hand-off to the main thread (post_to_main). Handed in rather than called by name,
// so that the neutral shell, linked below the backend, asks nothing of it at link time.
using PostToMain = void (*)(std::function<void()>);

// Sends an answer to the page that posted the call. Run on the main thread, at most once; its
// last copy is released on the main thread too, so it may hold the web view's objects.
using SendReply = std::function<void(const CallOutcome&)>;

class CallIntake {
 public:
  CallIntake(std::string key, PostToMain post) : key_(std::move(key)), post_(post) {}
  CallIntake(const CallIntake&) = delete;
  CallIntake& operator=(const CallIntake&) = delete;

  // The per-process key that only the bridge script holds.
  const std::string& key() const { return key_; }

  // Main thread: the commands behind the permission check. Until they are set (the window, the
  // facilities' host, does not exist yet), calls are refused.
  void set_dispatch(Dispatcher dispatch) { dispatch_ = std::move(dispatch); }

  // Main thread, in the web view's message event: answers the call now (a refusal) or later (its
  // command's outcome), always exactly once unless its page goes first. The intake must outlive
  // every call it takes: the application keeps it until the process ends.
  void take(PostedCall posted, SendReply send);
  // The same, with the message read by `read` inside the intake's exception rule: for a backend
  // whose event handler nothing may unwind through (GLib's).
  void take(const std::function<PostedCall()>& read, SendReply send);

  // Main thread: a new document of the page starts loading, or the page's process died. Answers
  // to calls of the old document are dropped: no promise of the new one waits for them.
  void page_changed() { ++document_; }

 private:
  Completion completion_for(SendReply send);
  void dispatch_now(Call call) const;

  const std::string key_;
  const PostToMain post_;
  Dispatcher dispatch_;
  std::uint64_t document_ = 0;  // main thread only
};

}  // namespace vexo::shell
