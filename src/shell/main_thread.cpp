#include "shell/main_thread.hpp"

#include <memory>
#include <utility>

#include "commands/task.hpp"

namespace vexo::shell {

void run_posted_work(const std::function<void()>& work) noexcept {
  try {
    work();
  } catch (...) {
  }
}

void run_off_main(std::function<MainThreadStep()> work,
                  std::function<MainThreadStep(const std::string&)> on_failure) {
  auto failure =
      std::make_shared<std::function<MainThreadStep(const std::string&)>>(std::move(on_failure));
  const auto started =
      start_task([work = std::move(work)] { post_to_main(work()); },
                 [failure](const std::string& reason) { post_to_main((*failure)(reason)); });
  if (const auto* reason = std::get_if<Failure>(&started)) {
    post_to_main((*failure)(reason->text));
  }
}

}  // namespace vexo::shell
