#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform.hpp"
#include "test_peer.hpp"

namespace vexo::testing {
namespace {

// A loopback port held by a socket that is bound but never listens: connecting to it is refused,
// and as long as the socket stays open no other process (a parallel test run) can take the port.
class RefusingPort {
 public:
  RefusingPort() {
    fd_ = open_tcp_socket();
    if (fd_ == kNoSocket) {
      give_up("socket");
    }
    port_ = bind_to_loopback(fd_, 0);
    if (port_ == 0) {
      give_up("bind");
    }
  }
  ~RefusingPort() { close_socket(fd_); }
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;

  std::uint16_t port() const { return port_; }

 private:
  // Without the port no test that needs it can mean anything: stop the run, saying why.
  [[noreturn]] static void give_up(const char* step) {
    std::fprintf(stderr, "cannot hold a refusing port on 127.0.0.1 (%s): %s\n", step,
                 last_socket_error_text().c_str());
    std::abort();
  }

  SocketHandle fd_ = kNoSocket;
  std::uint16_t port_ = 0;
};

}  // namespace

std::string unreachable_base() {
  // One port for the whole test process, held until it exits.
  static const RefusingPort refusing;
  return "https://127.0.0.1:" + std::to_string(refusing.port()) + "/api";
}

}  // namespace vexo::testing
