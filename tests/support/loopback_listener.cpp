#include "loopback_listener.hpp"

namespace vexo::testing {

LoopbackListener listen_on_loopback(std::uint16_t port, std::string& error) {
  const SocketHandle fd = open_tcp_socket();
  if (fd == kNoSocket) {
    error = "cannot listen on 127.0.0.1: " + last_socket_error_text();
    return {};
  }
  allow_quick_rebind(fd);
  const std::uint16_t bound = bind_to_loopback(fd, port);
  if (bound == 0 || !start_listening(fd)) {
    error = "cannot listen on 127.0.0.1: " + last_socket_error_text();
    close_socket(fd);
    return {};
  }
  return LoopbackListener{fd, bound};
}

}  // namespace vexo::testing
