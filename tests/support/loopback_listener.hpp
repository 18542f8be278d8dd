// A listening TCP socket on 127.0.0.1, shared by the test peers.
#pragma once

#include <cstdint>
#include <string>

#include "platform.hpp"

namespace vexo::testing {

struct LoopbackListener {
  SocketHandle fd = kNoSocket;
  std::uint16_t port = 0;
};

// Listens on 127.0.0.1:`port` (0 picks a free port). On failure `fd` is kNoSocket and `error`
// says why.
LoopbackListener listen_on_loopback(std::uint16_t port, std::string& error);

}  // namespace vexo::testing
