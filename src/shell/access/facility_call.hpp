// Runs one facility operation that the permission check has allowed, on the main thread, and
// turns its result or failure into the JSON the page receives. Readings complete at once; the
// desktop requests complete when the host reports back, without the main thread waiting.
#pragma once

#include <string_view>

#include "commands/call.hpp"
#include "shell/access/facility_catalogue.hpp"
#include "shell/access/facility_host.hpp"

namespace vexo::shell {

// How every reveal_item call that the host could not carry out fails, whatever the reason.
inline constexpr std::string_view kRevealFailedText = "the item cannot be revealed";

// Failures come back as JSON strings: bad arguments, an address outside the opener's scope
// ("Not allowed to open url ADDRESS"; the host is not asked), kRevealFailedText, or the host's
// own error text for open_url. An address in scope reaches the host as openable_url() wrote it.
// `complete` is called exactly once.
void run_facility_op(FacilityOp op, const CallArguments& arguments, FacilityHost& host,
                     Completion complete);

}  // namespace vexo::shell
