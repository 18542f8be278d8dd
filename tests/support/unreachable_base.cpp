#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "test_peer.hpp"

namespace vexo::testing {
namespace {

// A loopback port held by a socket that is bound but never listens: connecting to it is refused,
// and as long as the socket stays open no other process (a parallel test run) can take the port.
class RefusingPort {
 public:
  RefusingPort() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
      give_up("socket");
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      give_up("bind");
    }
    if (getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      give_up("getsockname");
    }
    port_ = ntohs(address.sin_port);
  }
  ~RefusingPort() { close(fd_); }
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;

  std::uint16_t port() const { return port_; }

 private:
  // Without the port no test that needs it can mean anything: stop the run, saying why.
  [[noreturn]] static void give_up(const char* step) {
    std::fprintf(stderr, "cannot hold a refusing port on 127.0.0.1 (%s): %s\n", step,
                 std::strerror(errno));
    std::abort();
  }

  int fd_ = -1;
  std::uint16_t port_ = 0;
};

}  // namespace

std::string unreachable_base() {
  // One port for the whole test process, held until it exits.
  static const RefusingPort refusing;
  return "https://127.0.0.1:" + std::to_string(refusing.port()) + "/api";
}

}  // namespace vexo::testing
