// Objects of the web view may be used and released on the main thread only; work off that thread
// carries them in a shared handle whose last copy, wherever it goes, releases them there.
#pragma once

#include <memory>
#include <utility>

#include "shell/main_thread.hpp"

namespace vexo::shell {

// Holds `value` (released by its own destructor, on the main thread).
template <class T>
std::shared_ptr<T> held_on_main(T value) {
  return std::shared_ptr<T>(new T(std::move(value)),
                            [](T* last) { post_to_main([last] { delete last; }); });
}

}  // namespace vexo::shell
