// The bounds of every exchange with the plan service, side by side: each command's total time
// limit and the most of an answer that a call holds.
#pragma once

#include <chrono>
#include <cstddef>

namespace vexo {

// The whole exchange, from sending to the last byte of the answer, across every redirection,
// may take this long.
inline constexpr std::chrono::milliseconds kPlanTimeLimit = std::chrono::seconds(120);
inline constexpr std::chrono::milliseconds kVersionTimeLimit = std::chrono::seconds(10);
inline constexpr std::chrono::milliseconds kOptionsTimeLimit = std::chrono::seconds(15);

// The most body bytes of one answer that a call reads. The first byte past it ends the reading
// and drops the connection, and the call fails as when the body cannot be read. A plan answer is
// a few kilobytes; this leaves a thousand times that, and it is what one call holds at most.
inline constexpr std::size_t kMaxBodyBytes = std::size_t{4} << 20;

// The most head bytes (status lines and header lines, interim 1xx heads included) of one hop.
// The service's heads are a few hundred bytes; a head that never ends fails as sending.
inline constexpr std::size_t kMaxHeadBytes = std::size_t{64} << 10;

}  // namespace vexo
