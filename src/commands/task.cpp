#include "commands/task.hpp"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/memory.hpp"
#include "platform/threads.hpp"

namespace vexo {
namespace {

struct Task {
  std::function<void()> work;
  std::function<void(std::string)> on_escape;
};

void run_guarded(const Task& task) {
  try {
    task.work();
    return;
  } catch (const std::exception& error) {
    try {
      task.on_escape(error.what());
    } catch (...) {
    }
  } catch (...) {
    try {
      task.on_escape("unknown exception");
    } catch (...) {
    }
  }
}

class WorkerPool {
 public:
  // The pool of the process, started on first use. Never destroyed: a task may still be handed
  // over while the process ends; the workers are stopped at exit instead.
  static WorkerPool& instance() {
    static WorkerPool* const pool = [] {
      auto* made = new WorkerPool();
      made->start();
      std::atexit([] { instance().stop(); });
      return made;
    }();
    return *pool;
  }

  Outcome<Done> push(Task task) {
    try {
      std::lock_guard lock(mutex_);
      if (stopped_) {
        return Failure{"the process is ending"};
      }
      if (workers_.empty()) {
        return Failure{start_failure_};
      }
      line_.push_back(std::move(task));
    } catch (const std::bad_alloc& error) {
      return Failure{error.what()};
    }
    ready_.notify_one();
    return Done{};
  }

  std::size_t size() {
    std::lock_guard lock(mutex_);
    return workers_.size();
  }

 private:
  void start() {
    const std::size_t wanted =
        std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, kMaxWorkers);
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < wanted; ++i) {
      try {
        workers_.emplace_back([this] { run(); });
      } catch (const std::exception& error) {
        start_failure_ = error.what();
        break;
      }
    }
  }

  void stop() {
    std::vector<std::thread> workers;
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
      line_.clear();
      workers.swap(workers_);
    }
    ready_.notify_all();
    for (std::thread& worker : workers) {
      worker.join();
    }
  }

  void run() {
    platform::name_this_thread("vexo-worker");
    while (true) {
      Task task;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return stopped_ || !line_.empty(); });
        if (stopped_) {
          return;
        }
        task = std::move(line_.front());
        line_.pop_front();
        ++busy_;
      }
      run_guarded(task);
      task = Task{};  // what the task held goes before the pool may count itself idle
      bool trim = false;
      {
        std::lock_guard lock(mutex_);
        --busy_;
        ++since_trim_;
        if (busy_ == 0 && line_.empty() && since_trim_ >= kTasksBeforeTrim) {
          since_trim_ = 0;
          trim = true;
        }
      }
      if (trim) {
        // A burst is over: hand the memory its calls freed back to the system, rather than keep
        // it in the allocator's per-thread arenas for a burst that may never come.
        platform::return_free_memory();
      }
    }
  }

  // A burst large enough to be worth giving memory back after (a call is two tasks).
  static constexpr std::size_t kTasksBeforeTrim = 64;

  std::mutex mutex_;  // guards everything below
  std::condition_variable ready_;
  std::deque<Task> line_;
  std::vector<std::thread> workers_;
  std::string start_failure_ = "no worker thread could be created";
  std::size_t busy_ = 0;
  std::size_t since_trim_ = 0;
  bool stopped_ = false;
};

}  // namespace

Outcome<Done> start_task(std::function<void()> work, std::function<void(std::string)> on_escape) {
  return WorkerPool::instance().push(Task{std::move(work), std::move(on_escape)});
}

std::size_t worker_count() {
  return WorkerPool::instance().size();
}

}  // namespace vexo
