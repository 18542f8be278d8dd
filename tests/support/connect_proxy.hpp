// An HTTP CONNECT proxy on 127.0.0.1 for tests, spoken to in plain HTTP or, given a certificate,
// over TLS (an https proxy): it tunnels bytes both ways between the client and a loopback target
// and records every CONNECT target. When the target closes, it ends its side towards the client
// as a proxy does (over TLS with a close-notify of its own). Tunnels lead to 127.0.0.1 only,
// so a test can never reach out through it. Every wait is bounded and the proxy stops when
// destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loopback_server.hpp"
#include "platform.hpp"
#include "proxy_client_side.hpp"

namespace vexo::testing {

struct ConnectProxyOptions {
  // Answer every CONNECT with this status instead of opening the tunnel (e.g. 403, 407).
  std::optional<int> refuse_with;
  // A Proxy-Authenticate challenge sent with that refusal (e.g. "Basic realm=\"test\""); the
  // connection is then closed, as a proxy that wants the next attempt on a new one says.
  std::optional<std::string> challenge;
  // PEM files of the certificate and key that make this an https proxy.
  std::optional<std::string> tls_certificate_file;
  std::optional<std::string> tls_private_key_file;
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
  // "http://127.0.0.1:PORT" (or https), the form the proxy environment variables take.
  std::string address() const;

  // The "host:port" of every CONNECT request received, in order, whether tunnelled or not.
  std::vector<std::string> connect_targets() const;
  // The Proxy-Authorization value of every CONNECT request, in order; empty when it had none.
  std::vector<std::string> proxy_authorizations() const;

  // Stops accepting, closes the listening socket, ends every tunnel and joins all threads; also
  // done by the destructor.
  void stop();

 private:
  ConnectProxy() = default;
  void serve_connection(SocketHandle client_fd);
  bool read_head(ProxyClientSide& client, std::string& buffer, std::size_t& head_end);
  bool send_to_client(ProxyClientSide& client, std::string_view data);
  bool send_all(SocketHandle socket_fd, const char* data, std::size_t size);
  // A connected, non-blocking socket to the target, or kNoSocket.
  SocketHandle open_tunnel(const std::string& target);
  void relay(ProxyClientSide& client, SocketHandle target_fd);

  ConnectProxyOptions options_;
  std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> tls_{nullptr, &SSL_CTX_free};

  mutable std::mutex mutex_;  // guards connect_targets_ and proxy_authorizations_
  std::vector<std::string> connect_targets_;
  std::vector<std::string> proxy_authorizations_;

  // Last, so that its connection threads end before anything they use goes.
  LoopbackServer server_;
};

}  // namespace vexo::testing
