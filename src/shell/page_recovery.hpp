// What the shell does when the web view's content process ends under the page (a crash, the
// system ending it for memory): the page is loaded afresh, a few times in a row at most, and then
// the user is told. Each backend only reports the crash and performs the step decided here.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "shell/bridge/call_intake.hpp"

namespace vexo::shell {

// Reloads allowed in a row; a crash after that many leaves the window to the message below.
inline constexpr int kMaxReloadsInARow = 3;
// A crash this long after the last reload starts a new row: the page had come back and worked,
// so one more crash in a long working day does not count against the earlier ones.
inline constexpr std::chrono::seconds kSteadyAfterReload{60};

// The title of the message that the page cannot be brought back.
inline constexpr std::string_view kPageLostTitle = "Kelvaro";

// The message's text, after the page was lost `losses` times in a row (PageRecovery): it says
// "several times" only when it was.
std::string_view page_lost_text(int losses);

enum class AfterCrash {
  kReload,  // load the page again (in a new web view where the runtime requires one)
  kGiveUp,  // show page_lost_text; the window stays, nothing more is tried
};

// Counts the crashes of one window's page. Main thread only.
class PageRecovery {
 public:
  using Clock = std::chrono::steady_clock;

  // The step for a crash reported at `now`. Once it has given up it keeps giving up.
  AfterCrash on_crash(Clock::time_point now);

  // How often the page was lost in the current row, the crash that gave up included.
  int losses_in_a_row() const { return reloads_in_a_row_ + (given_up_ ? 1 : 0); }

 private:
  int reloads_in_a_row_ = 0;
  std::optional<Clock::time_point> last_reload_;
  bool given_up_ = false;
};

// Main thread. What a backend calls when the process under its page has ended (`process` names
// it for the one line on standard error): the calls in flight go with their page (their answers
// are dropped), and the step to perform comes back.
AfterCrash page_process_ended(PageRecovery& recovery, CallIntake& intake, std::string_view process);

}  // namespace vexo::shell
