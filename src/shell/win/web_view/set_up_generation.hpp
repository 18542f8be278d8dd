// Which set-up of the web view is the current one. Each environment and web view made (at start,
// on the retry, after the browser process ended) is a set-up of its own. Nothing in the runtime's
// contract drops the completions and events of older objects that are already queued, so every
// handler installed for a set-up carries its ticket and returns at once when that set-up is over.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

namespace vexo::shell::win {

class SetUpGenerations;

// A set-up's number, as its handlers hold it. Copies are cheap; a ticket stays valid after the
// generations it came from are gone (it then reads as over). Main thread only.
class SetUpTicket {
 public:
  bool over() const {
    const auto current = current_.lock();
    return !current || *current != number_;
  }
  std::uint64_t number() const { return number_; }

 private:
  friend class SetUpGenerations;
  SetUpTicket(std::weak_ptr<const std::uint64_t> current, std::uint64_t number)
      : current_(std::move(current)), number_(number) {}
  std::weak_ptr<const std::uint64_t> current_;
  std::uint64_t number_;
};

// The one owner of the set-up number. Main thread only.
class SetUpGenerations {
 public:
  // A new set-up: every ticket handed out before is over from now on.
  SetUpTicket begin() {
    ++*current_;
    return current();
  }
  // The current set-up is over (its web view closed with its browser process): its tickets are
  // over, and one taken after this stands until the next begin.
  void end() { ++*current_; }
  SetUpTicket current() const { return SetUpTicket(current_, *current_); }

 private:
  std::shared_ptr<std::uint64_t> current_ = std::make_shared<std::uint64_t>(0);
};

}  // namespace vexo::shell::win
