// A plain HTTP CONNECT proxy on 127.0.0.1 for tests: it tunnels bytes both ways between the
// client and a loopback target and records every CONNECT target. Tunnels lead to 127.0.0.1 only,
// so a test can never reach out through it. Every wait is bounded and the proxy stops when
// destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "loopback_server.hpp"

namespace vexo::testing {

struct ConnectProxyOptions {
  // Answer every CONNECT with this status instead of opening the tunnel (e.g. 403, 407).
  std::optional<int> refuse_with;
};

class ConnectProxy {
 public:
  // The proxy listening on an ephemeral port, or nullptr with the reason in `error`.
  static std::unique_ptr<ConnectProxy> start(std::string& error,
                                             const ConnectProxyOptions& options = {});
  ~ConnectProxy();
  ConnectProxy(const ConnectProxy&) = delete;
  ConnectProxy& operator=(const ConnectProxy&) = delete;

  std::uint16_t port() const { return server_.port(); }
  // "http://127.0.0.1:PORT", the form the proxy environment variables take.
  std::string address() const;

  // The "host:port" of every CONNECT request received, in order, whether tunnelled or not.
  std::vector<std::string> connect_targets() const;

  // Stops accepting, closes the listening socket, ends every tunnel and joins all threads; also
  // done by the destructor.
  void stop();

 private:
  ConnectProxy() = default;
  void serve_connection(int client_fd);
  bool read_head(int client_fd, std::string& buffer, std::size_t& head_end);
  bool send_all(int socket_fd, const char* data, std::size_t size);
  int open_tunnel(const std::string& target);
  void relay(int client_fd, int target_fd);

  ConnectProxyOptions options_;

  mutable std::mutex mutex_;  // guards connect_targets_
  std::vector<std::string> connect_targets_;

  // Last, so that its connection threads end before anything they use goes.
  LoopbackServer server_;
};

}  // namespace vexo::testing
