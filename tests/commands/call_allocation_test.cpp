// Every call is answered exactly once even when an allocation fails on its way: through the
// command table, the worker pool, the network thread and back. This executable replaces the
// global operator new so that, once armed, the Nth allocation (on any thread) throws bad_alloc;
// one call is made for each N until a call no longer meets the failure.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/command_table.hpp"
#include "test_peer.hpp"

namespace {

std::atomic<bool> armed{false};
std::atomic<long> allocations_left{0};
std::atomic<bool> failure_injected{false};

void* allocate(std::size_t size) {
  if (armed.load(std::memory_order_relaxed) && allocations_left.fetch_sub(1) == 1) {
    failure_injected = true;
    throw std::bad_alloc();
  }
  if (void* memory = std::malloc(size == 0 ? 1 : size)) {
    return memory;
  }
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
  return allocate(size);
}
void* operator new[](std::size_t size) {
  return allocate(size);
}
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete[](void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
  std::free(memory);
}

namespace vexo {
namespace {

using namespace std::chrono_literals;

// What one call's completion saw; made before the failure is armed.
struct Answers {
  std::mutex mutex;
  std::condition_variable changed;
  int count = 0;
  CallOutcome first;
};

Call call_recording_into(const std::shared_ptr<Answers>& answers) {
  return Call{"fetch_version", std::string("{}"), [answers](CallOutcome outcome) {
                std::lock_guard lock(answers->mutex);
                if (++answers->count == 1) {
                  answers->first = std::move(outcome);
                }
                answers->changed.notify_all();
              }};
}

bool wait_for_answer(Answers& answers) {
  std::unique_lock lock(answers.mutex);
  return answers.changed.wait_for(lock, 10s, [&answers] { return answers.count > 0; });
}

TEST(CallUnderAllocationFailure, EveryCallIsAnsweredExactlyOnce) {
  // The service cannot be reached: each call ends soon, through every layer, with a failure.
  const auto endpoint = std::make_shared<const ServiceEndpoint>(
      ServiceEndpoint{testing::unreachable_base(), testing::dev_ca_roots()});
  {
    // Starts the worker pool and the network thread, and shows what an undisturbed call says.
    auto answers = std::make_shared<Answers>();
    dispatch(call_recording_into(answers), endpoint);
    ASSERT_TRUE(wait_for_answer(*answers));
  }
  constexpr long kMostAllocations = 5000;
  std::vector<std::shared_ptr<Answers>> every_call;
  every_call.reserve(kMostAllocations);
  std::vector<long> unanswered;
  long failing_at = 1;
  for (; failing_at <= kMostAllocations; ++failing_at) {
    auto answers = std::make_shared<Answers>();
    every_call.push_back(answers);
    Call call = call_recording_into(answers);
    failure_injected = false;
    allocations_left = failing_at;
    armed = true;
    dispatch(std::move(call), endpoint);
    const bool answered = wait_for_answer(*answers);
    armed = false;
    if (!answered) {
      unanswered.push_back(failing_at);
    }
    if (!failure_injected) {
      break;  // this call made fewer allocations than failing_at: every step has been tried
    }
  }
  ASSERT_LE(failing_at, kMostAllocations) << "calls kept meeting the failure";
  EXPECT_TRUE(unanswered.empty()) << "calls left unanswered, failing at allocation "
                                  << ::testing::PrintToString(unanswered);
  // A late second answer would show up here.
  std::this_thread::sleep_for(500ms);
  for (std::size_t i = 0; i < every_call.size(); ++i) {
    std::lock_guard lock(every_call[i]->mutex);
    EXPECT_LE(every_call[i]->count, 1) << "answered twice, failing at allocation " << i + 1;
    if (every_call[i]->count == 1) {
      EXPECT_FALSE(every_call[i]->first.ok);
      EXPECT_TRUE(nlohmann::json::parse(every_call[i]->first.json).is_string())
          << every_call[i]->first.json;
    }
  }
  std::cout << "[ figures  ] " << failing_at - 1 << " allocations of one call failed in turn\n";
}

}  // namespace
}  // namespace vexo
