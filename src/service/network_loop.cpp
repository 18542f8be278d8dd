#include "service/network_loop.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>

#include "platform/threads.hpp"
#include "service/curl_library.hpp"

namespace vexo::network {
namespace {

using Clock = std::chrono::steady_clock;

// The longest the loop sleeps with nothing to do; libcurl's own timers and a wake-up cut it short.
constexpr std::chrono::milliseconds kIdleWait = std::chrono::hours(1);

class NetworkLoop {
 public:
  // The loop of the process, its thread started on first use; ready() says whether it runs.
  static NetworkLoop& instance() {
    static NetworkLoop* const loop = [] {
      // Never destroyed: a call may still reach the loop while the process ends. (Should it
      // fail to start, what it holds is left to the process's end too.)
      auto* made = new NetworkLoop();
      made->start();
      return made;
    }();
    return *loop;
  }

  // Waits until the thread has loaded and set up libcurl; false if it could not.
  bool ready() const {
    std::unique_lock lock(ready_mutex_);
    ready_changed_.wait(lock, [this] { return set_up_.has_value(); });
    return *set_up_;
  }

  bool submit(std::unique_ptr<Transfer>& transfer) {
    if (!ready()) {
      return false;
    }
    try {
      std::lock_guard lock(inbox_mutex_);
      if (stopped_) {
        return false;
      }
      inbox_.push_back(std::move(transfer));  // left with the caller should this fail
    } catch (const std::bad_alloc&) {
      return false;
    }
    curl_->curl_multi_wakeup(multi_);
    return true;
  }

 private:
  NetworkLoop() = default;

  void start() {
    try {
      thread_ = std::thread([this] { run(); });
    } catch (const std::exception&) {
      mark_ready(false);
    }
  }

  // On the network thread, before anything else: libcurl's dependency tree is loaded here, not
  // on the thread that shows the window.
  bool set_up() {
    curl_ = curl_library();
    if (curl_ == nullptr || curl_->curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      return false;
    }
    multi_ = curl_->curl_multi_init();
    // HTTP/1.1, one connection per transfer: nothing to multiplex, nothing to share.
    return multi_ != nullptr &&
           curl_->curl_multi_setopt(multi_, CURLMOPT_PIPELINING,
                                    static_cast<long>(CURLPIPE_NOTHING)) == CURLM_OK;
  }

  void mark_ready(bool set) {
    {
      std::lock_guard lock(ready_mutex_);
      set_up_ = set;
    }
    ready_changed_.notify_all();
  }

  void stop() {
    {
      std::lock_guard lock(inbox_mutex_);
      stopped_ = true;
    }
    if (ready()) {
      curl_->curl_multi_wakeup(multi_);
    }
    if (thread_.joinable()) {
      thread_.join();
    }
  }

  // libcurl waits on every socket in flight itself (curl_multi_poll, the same on every system)
  // and wakes up for its own timers, for curl_multi_wakeup (a transfer handed in, the end of the
  // process) and for the first deadline of a transfer waiting in line.
  void run() {
    platform::name_this_thread("vexo-network");
    const bool set = set_up();
    if (set) {
      // Registered once libcurl has set up OpenSSL, whose own clean-up at exit is then already
      // registered and so runs later: this thread ends first, abandoning what is in flight.
      std::atexit([] { instance().stop(); });
    }
    mark_ready(set);
    if (!set) {
      return;
    }
    while (true) {
      int running = 0;
      curl_->curl_multi_perform(multi_, &running);
      collect_finished();
      if (!take_inbox()) {
        break;
      }
      admit();
      end_overdue_in_line();
      curl_->curl_multi_poll(multi_, nullptr, 0, wait_ms(), nullptr);
    }
    abandon_all();
  }

  // Until the first deadline of a transfer in line, if any (libcurl shortens it to its own).
  int wait_ms() const {
    if (waiting_.empty()) {
      return static_cast<int>(kIdleWait.count());
    }
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(first_deadline_in_line_ - Clock::now());
    return static_cast<int>(
        std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, kIdleWait.count()));
  }

  // Moves new transfers into the line; false once the loop is to stop.
  bool take_inbox() {
    std::lock_guard lock(inbox_mutex_);
    while (!inbox_.empty()) {
      try {
        note_deadline_in_line(*inbox_.front());
        waiting_.push_back(std::move(inbox_.front()));
      } catch (const std::bad_alloc&) {
        end_for_want_of_memory(*inbox_.front());
      }
      inbox_.pop_front();
    }
    return !stopped_;
  }

  // A transfer that cannot be taken in or run for want of memory ends at once, reporting the
  // failure itself: nothing may unwind through the network thread.
  static void end_for_want_of_memory(Transfer& transfer) {
    if (transfer.begin() != nullptr) {
      transfer.finished(CURLE_OUT_OF_MEMORY);
    }
  }

  void note_deadline_in_line(const Transfer& transfer) {
    if (waiting_.empty() || transfer.deadline() < first_deadline_in_line_) {
      first_deadline_in_line_ = transfer.deadline();
    }
  }

  // Transfers whose time ran out while they waited end now (begin() reports it); the others
  // keep their places. The first deadline in line may be stale (its transfer got a slot since),
  // which costs one pass through the line and no more.
  void end_overdue_in_line() {
    if (waiting_.empty() || Clock::now() < first_deadline_in_line_) {
      return;
    }
    const Clock::time_point now = Clock::now();
    auto kept = waiting_.begin();
    for (auto each = waiting_.begin(); each != waiting_.end(); ++each) {
      if ((*each)->deadline() <= now) {
        run_next(std::move(*each));
        continue;
      }
      if (kept == waiting_.begin() || (*each)->deadline() < first_deadline_in_line_) {
        first_deadline_in_line_ = (*each)->deadline();
      }
      if (kept != each) {
        *kept = std::move(*each);
      }
      ++kept;
    }
    waiting_.erase(kept, waiting_.end());
  }

  // Starts waiting transfers while there is room.
  void admit() {
    while (running_.size() < kMaxTransfersInFlight && !waiting_.empty()) {
      std::unique_ptr<Transfer> transfer = std::move(waiting_.front());
      waiting_.pop_front();
      run_next(std::move(transfer));
    }
  }

  void run_next(std::unique_ptr<Transfer> transfer) {
    CURL* easy = transfer->begin();
    if (easy == nullptr) {
      return;  // it has ended
    }
    if (curl_->curl_multi_add_handle(multi_, easy) != CURLM_OK) {
      // The hop could not be sent; the transfer reports that and ends.
      transfer->finished(CURLE_FAILED_INIT);
      return;
    }
    try {
      running_.emplace(easy, std::move(transfer));  // left here should this fail
    } catch (const std::bad_alloc&) {
      curl_->curl_multi_remove_handle(multi_, easy);
      transfer->finished(CURLE_OUT_OF_MEMORY);
    }
  }

  void collect_finished() {
    int left = 0;
    while (CURLMsg* message = curl_->curl_multi_info_read(multi_, &left)) {
      if (message->msg != CURLMSG_DONE) {
        continue;
      }
      CURL* easy = message->easy_handle;
      const CURLcode result = message->data.result;  // read before the handle leaves the loop
      curl_->curl_multi_remove_handle(multi_, easy);
      auto found = running_.find(easy);
      if (found == running_.end()) {
        continue;
      }
      std::unique_ptr<Transfer> transfer = std::move(found->second);
      running_.erase(found);
      if (transfer->finished(result)) {
        // The next hop takes its turn again at once: it keeps its place.
        run_next(std::move(transfer));
      }
    }
  }

  // The process is ending: what is in flight is dropped without an answer.
  void abandon_all() {
    for (auto& [easy, transfer] : running_) {
      curl_->curl_multi_remove_handle(multi_, easy);
    }
    running_.clear();
    waiting_.clear();
  }

  mutable std::mutex ready_mutex_;  // guards set_up_
  mutable std::condition_variable ready_changed_;
  std::optional<bool> set_up_;         // whether libcurl is set up, once the thread has tried
  const CurlLibrary* curl_ = nullptr;  // set by the thread before set_up_
  CURLM* multi_ = nullptr;
  std::thread thread_;

  std::mutex inbox_mutex_;  // guards the two below
  std::deque<std::unique_ptr<Transfer>> inbox_;
  bool stopped_ = false;

  // The network thread's alone.
  std::deque<std::unique_ptr<Transfer>> waiting_;
  std::unordered_map<CURL*, std::unique_ptr<Transfer>> running_;
  Clock::time_point first_deadline_in_line_;  // of the transfers in waiting_, when it has any
};

}  // namespace

void start_soon() {
  NetworkLoop::instance();
}

bool ensure_started() {
  return NetworkLoop::instance().ready();
}

bool start_transfer(std::unique_ptr<Transfer>& transfer) {
  return NetworkLoop::instance().submit(transfer);
}

}  // namespace vexo::network
