#include "commands/task.hpp"

#include <exception>
#include <thread>
#include <utility>

namespace vexo {
namespace {

void run_guarded(const std::function<void()>& work,
                 const std::function<void(std::string)>& on_escape) {
  try {
    work();
    return;
  } catch (const std::exception& error) {
    try {
      on_escape(error.what());
    } catch (...) {
    }
  } catch (...) {
    try {
      on_escape("unknown exception");
    } catch (...) {
    }
  }
}

}  // namespace

std::optional<std::string> start_task(std::function<void()> work,
                                      std::function<void(std::string)> on_escape) {
  try {
    std::thread([work = std::move(work), on_escape = std::move(on_escape)] {
      run_guarded(work, on_escape);
    }).detach();
  } catch (const std::exception& error) {
    return std::string(error.what());
  }
  return std::nullopt;
}

}  // namespace vexo
