#include "service/network_loop.hpp"

#include <curl/curl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>

#include "platform/threads.hpp"

namespace vexo::network {
namespace {

using Clock = std::chrono::steady_clock;

class NetworkLoop {
 public:
  // The loop of the process, started on first use; nullptr if it could not be started.
  static NetworkLoop* instance() {
    static NetworkLoop* const loop = [] {
      // Never destroyed: a call may still reach the loop while the process ends. (Should it
      // fail to start, what it holds is left to the process's end too.)
      auto* made = new NetworkLoop();
      if (!made->start()) {
        return static_cast<NetworkLoop*>(nullptr);
      }
      // Before OpenSSL's own clean-up at exit (registered earlier, so run later): the thread
      // ends first, abandoning what is still in flight.
      std::atexit([] { instance()->stop(); });
      return made;
    }();
    return loop;
  }

  bool submit(std::unique_ptr<Transfer>& transfer) {
    try {
      std::lock_guard lock(inbox_mutex_);
      if (stopped_) {
        return false;
      }
      inbox_.push_back(std::move(transfer));  // left with the caller should this fail
    } catch (const std::bad_alloc&) {
      return false;
    }
    wake();
    return true;
  }

 private:
  NetworkLoop() = default;

  bool start() {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      return false;
    }
    multi_ = curl_multi_init();
    epoll_fd_ = epoll_create1(EPOLL_CLOEXEC);
    wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (multi_ == nullptr || epoll_fd_ < 0 || wake_fd_ < 0) {
      return false;
    }
    epoll_event wake_event{};
    wake_event.events = EPOLLIN;
    wake_event.data.fd = wake_fd_;
    bool ok = epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, wake_fd_, &wake_event) == 0;
    const auto set = [&](CURLMoption option, auto value) {
      ok = ok && curl_multi_setopt(multi_, option, value) == CURLM_OK;
    };
    set(CURLMOPT_SOCKETFUNCTION, &NetworkLoop::on_socket);
    set(CURLMOPT_SOCKETDATA, static_cast<void*>(this));
    set(CURLMOPT_TIMERFUNCTION, &NetworkLoop::on_timer);
    set(CURLMOPT_TIMERDATA, static_cast<void*>(this));
    // HTTP/1.1, one connection per transfer: nothing to multiplex, nothing to share.
    set(CURLMOPT_PIPELINING, static_cast<long>(CURLPIPE_NOTHING));
    if (!ok) {
      return false;
    }
    try {
      thread_ = std::thread([this] { run(); });
    } catch (const std::exception&) {
      return false;
    }
    return true;
  }

  void stop() {
    {
      std::lock_guard lock(inbox_mutex_);
      stopped_ = true;
    }
    wake();
    if (thread_.joinable()) {
      thread_.join();
    }
  }

  void wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = write(wake_fd_, &one, sizeof one);
  }

  static int on_socket(CURL* /*easy*/, curl_socket_t socket, int what, void* self,
                       void* /*socket_data*/) {
    const int epoll_fd = static_cast<NetworkLoop*>(self)->epoll_fd_;
    if (what == CURL_POLL_REMOVE) {
      epoll_ctl(epoll_fd, EPOLL_CTL_DEL, socket, nullptr);
      return 0;
    }
    epoll_event event{};
    event.events =
        ((what & CURL_POLL_IN) != 0 ? EPOLLIN : 0u) | ((what & CURL_POLL_OUT) != 0 ? EPOLLOUT : 0u);
    event.data.fd = socket;
    if (epoll_ctl(epoll_fd, EPOLL_CTL_MOD, socket, &event) != 0) {
      epoll_ctl(epoll_fd, EPOLL_CTL_ADD, socket, &event);
    }
    return 0;
  }

  static int on_timer(CURLM* /*multi*/, long timeout_ms, void* self) {
    auto* loop = static_cast<NetworkLoop*>(self);
    if (timeout_ms < 0) {
      loop->timer_.reset();
    } else {
      loop->timer_ = Clock::now() + std::chrono::milliseconds(timeout_ms);
    }
    return 0;
  }

  // Until libcurl's timer or the first deadline of a transfer in line, whichever is sooner.
  int wait_ms() const {
    std::optional<Clock::time_point> until = timer_;
    if (!waiting_.empty() && (!until || first_deadline_in_line_ < *until)) {
      until = first_deadline_in_line_;
    }
    if (!until) {
      return -1;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
  }

  void act(curl_socket_t socket, int mask) {
    int running = 0;
    curl_multi_socket_action(multi_, socket, mask, &running);
  }

  void run() {
    platform::name_this_thread("vexo-network");
    std::array<epoll_event, 64> events{};
    while (true) {
      const int ready =
          epoll_wait(epoll_fd_, events.data(), static_cast<int>(events.size()), wait_ms());
      for (int i = 0; i < ready; ++i) {
        const int fd = events[static_cast<std::size_t>(i)].data.fd;
        const std::uint32_t what = events[static_cast<std::size_t>(i)].events;
        if (fd == wake_fd_) {
          std::uint64_t count = 0;
          [[maybe_unused]] const auto read_back = read(wake_fd_, &count, sizeof count);
          continue;
        }
        int mask = 0;
        mask |= (what & EPOLLIN) != 0 ? CURL_CSELECT_IN : 0;
        mask |= (what & EPOLLOUT) != 0 ? CURL_CSELECT_OUT : 0;
        mask |= (what & (EPOLLERR | EPOLLHUP)) != 0 ? CURL_CSELECT_ERR : 0;
        act(fd, mask);
      }
      if (timer_ && Clock::now() >= *timer_) {
        timer_.reset();
        act(CURL_SOCKET_TIMEOUT, 0);
      }
      if (!take_inbox()) {
        break;
      }
      collect_finished();
      admit();
      end_overdue_in_line();
    }
    abandon_all();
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
    if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
      // The hop could not be sent; the transfer reports that and ends.
      transfer->finished(CURLE_FAILED_INIT);
      return;
    }
    try {
      running_.emplace(easy, std::move(transfer));  // left here should this fail
    } catch (const std::bad_alloc&) {
      curl_multi_remove_handle(multi_, easy);
      transfer->finished(CURLE_OUT_OF_MEMORY);
    }
  }

  void collect_finished() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
      if (message->msg != CURLMSG_DONE) {
        continue;
      }
      CURL* easy = message->easy_handle;
      const CURLcode result = message->data.result;  // read before the handle leaves the loop
      curl_multi_remove_handle(multi_, easy);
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
      curl_multi_remove_handle(multi_, easy);
    }
    running_.clear();
    waiting_.clear();
  }

  CURLM* multi_ = nullptr;
  int epoll_fd_ = -1;
  int wake_fd_ = -1;
  std::thread thread_;

  std::mutex inbox_mutex_;  // guards the two below
  std::deque<std::unique_ptr<Transfer>> inbox_;
  bool stopped_ = false;

  // The network thread's alone.
  std::deque<std::unique_ptr<Transfer>> waiting_;
  std::unordered_map<CURL*, std::unique_ptr<Transfer>> running_;
  std::optional<Clock::time_point> timer_;
  Clock::time_point first_deadline_in_line_;  // of the transfers in waiting_, when it has any
};

}  // namespace

bool ensure_started() {
  return NetworkLoop::instance() != nullptr;
}

bool start_transfer(std::unique_ptr<Transfer>& transfer) {
  NetworkLoop* loop = NetworkLoop::instance();
  return loop != nullptr && loop->submit(transfer);
}

}  // namespace vexo::network
