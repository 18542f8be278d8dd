#include "connect_proxy.hpp"

#include <cctype>
#include <charconv>
#include <chrono>
#include <string_view>

namespace vexo::testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kPollStep = std::chrono::milliseconds(20);
constexpr auto kHeadLimit = std::chrono::seconds(5);
constexpr auto kConnectLimit = std::chrono::seconds(2);
constexpr auto kWriteLimit = std::chrono::seconds(5);
constexpr auto kIdleLimit = std::chrono::seconds(10);  // a tunnel with no traffic is dropped
constexpr std::size_t kMaxHeadBytes = 64 * 1024;

std::string status_line(int status, const std::optional<std::string>& challenge = std::nullopt) {
  std::string head = "HTTP/1.1 " + std::to_string(status) + " Proxy Status\r\n";
  if (challenge) {
    head += "Proxy-Authenticate: " + *challenge + "\r\nConnection: close\r\n";
  }
  return head + "Content-Length: 0\r\n\r\n";
}

// The value of the head's first Proxy-Authorization field; empty without one.
std::string proxy_authorization(std::string_view head) {
  constexpr std::string_view kName = "\r\nproxy-authorization:";
  std::string lower(head);
  for (char& c : lower) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  const std::size_t at = lower.find(kName);
  if (at == std::string::npos) {
    return {};
  }
  const std::size_t start = head.find_first_not_of(' ', at + kName.size());
  const std::size_t end = head.find("\r\n", at + kName.size());
  return start < end ? std::string(head.substr(start, end - start)) : std::string();
}

// The IPv4 loopback port of "127.0.0.1:PORT" or "localhost:PORT"; 0 for anything else.
std::uint16_t loopback_port(std::string_view target) {
  const std::size_t colon = target.rfind(':');
  if (colon == std::string_view::npos) {
    return 0;
  }
  const std::string_view host = target.substr(0, colon);
  const std::string_view digits = target.substr(colon + 1);
  if (host != "127.0.0.1" && host != "localhost") {
    return 0;
  }
  unsigned port = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  if (error != std::errc() || end != digits.data() + digits.size() || port == 0 || port > 65535) {
    return 0;
  }
  return static_cast<std::uint16_t>(port);
}

}  // namespace

std::unique_ptr<ConnectProxy> ConnectProxy::start(std::string& error,
                                                  const ConnectProxyOptions& options) {
  std::unique_ptr<ConnectProxy> proxy(new ConnectProxy());
  proxy->options_ = options;
  if (options.tls_certificate_file && options.tls_private_key_file) {
    proxy->tls_.reset(SSL_CTX_new(TLS_server_method()));
    if (!proxy->tls_ ||
        SSL_CTX_use_certificate_chain_file(proxy->tls_.get(),
                                           options.tls_certificate_file->c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(proxy->tls_.get(), options.tls_private_key_file->c_str(),
                                    SSL_FILETYPE_PEM) != 1) {
      error = "the https proxy's certificate or key cannot be loaded";
      return nullptr;
    }
  }
  if (!proxy->server_.start(
          0, [raw = proxy.get()](SocketHandle client_fd) { raw->serve_connection(client_fd); },
          error)) {
    return nullptr;
  }
  return proxy;
}

ConnectProxy::~ConnectProxy() {
  stop();
}

void ConnectProxy::stop() {
  server_.stop();
}

std::string ConnectProxy::address() const {
  return (tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port());
}

std::vector<std::string> ConnectProxy::connect_targets() const {
  std::lock_guard lock(mutex_);
  return connect_targets_;
}

std::vector<std::string> ConnectProxy::proxy_authorizations() const {
  std::lock_guard lock(mutex_);
  return proxy_authorizations_;
}

void ConnectProxy::serve_connection(SocketHandle client_fd) {
  const std::unique_ptr<ProxyClientSide> client =
      tls_ ? tls_client_side(client_fd, tls_.get(), [this] { return !server_.stopping(); })
           : plain_client_side(client_fd);
  if (!client) {
    return;
  }
  std::string buffer;
  std::size_t head_end = 0;
  if (!read_head(*client, buffer, head_end)) {
    return;
  }
  // Request line: METHOD SP TARGET SP VERSION.
  const std::string_view head(buffer.data(), head_end);
  const std::string_view line = head.substr(0, head.find("\r\n"));
  const std::size_t first_blank = line.find(' ');
  const std::size_t second_blank =
      first_blank == std::string_view::npos ? first_blank : line.find(' ', first_blank + 1);
  if (second_blank == std::string_view::npos || line.substr(0, first_blank) != "CONNECT") {
    send_to_client(*client, status_line(405));
    return;
  }
  const std::string target(line.substr(first_blank + 1, second_blank - first_blank - 1));
  {
    std::lock_guard lock(mutex_);
    connect_targets_.push_back(target);
    proxy_authorizations_.push_back(proxy_authorization(head));
  }
  if (options_.refuse_with) {
    send_to_client(*client, status_line(*options_.refuse_with, options_.challenge));
    return;
  }
  const SocketHandle target_fd = open_tunnel(target);
  if (target_fd == kNoSocket) {
    send_to_client(*client, status_line(loopback_port(target) == 0 ? 403 : 502));
    return;
  }
  constexpr std::string_view kEstablished = "HTTP/1.1 200 Connection established\r\n\r\n";
  // Bytes the client sent right behind the head already belong to the tunnel.
  if (send_to_client(*client, kEstablished) &&
      send_all(target_fd, buffer.data() + head_end, buffer.size() - head_end)) {
    relay(*client, target_fd);
  }
  close_socket(target_fd);
}

bool ConnectProxy::read_head(ProxyClientSide& client, std::string& buffer, std::size_t& head_end) {
  const auto deadline = Clock::now() + kHeadLimit;
  char chunk[4096];
  while (!server_.stopping() && Clock::now() < deadline && buffer.size() <= kMaxHeadBytes) {
    const std::size_t blank_line = buffer.find("\r\n\r\n");
    if (blank_line != std::string::npos) {
      head_end = blank_line + 4;
      return true;
    }
    SocketWait waiting{.socket = client.fd(), .readable = true};
    if (!client.has_buffered() && wait_for_sockets(&waiting, 1, kPollStep) <= 0) {
      continue;
    }
    const std::ptrdiff_t received = client.receive(chunk, sizeof chunk);
    if (received == 0 || received == ProxyClientSide::kFailed) {
      return false;
    }
    if (received > 0) {
      buffer.append(chunk, static_cast<std::size_t>(received));
    }
  }
  return false;
}

bool ConnectProxy::send_to_client(ProxyClientSide& client, std::string_view data) {
  const auto deadline = Clock::now() + kWriteLimit;
  while (!data.empty()) {
    if (server_.stopping() || Clock::now() >= deadline) {
      return false;
    }
    const std::ptrdiff_t sent = client.send_some(data.data(), data.size());
    if (sent > 0) {
      data.remove_prefix(static_cast<std::size_t>(sent));
    } else if (sent == ProxyClientSide::kTryAgain) {
      SocketWait waiting{.socket = client.fd(), .readable = true, .writable = true};
      wait_for_sockets(&waiting, 1, kPollStep);
    } else {
      return false;
    }
  }
  return true;
}

bool ConnectProxy::send_all(SocketHandle socket_fd, const char* data, std::size_t size) {
  const auto deadline = Clock::now() + kWriteLimit;
  while (size > 0) {
    if (server_.stopping() || Clock::now() >= deadline) {
      return false;
    }
    const std::ptrdiff_t sent = send_some(socket_fd, data, size);
    if (sent > 0) {
      data += sent;
      size -= static_cast<std::size_t>(sent);
    } else if (sent < 0 && last_socket_error() != SocketError::kOther) {
      SocketWait waiting{.socket = socket_fd, .writable = true};
      wait_for_sockets(&waiting, 1, kPollStep);
    } else {
      return false;
    }
  }
  return true;
}

SocketHandle ConnectProxy::open_tunnel(const std::string& target) {
  const std::uint16_t port = loopback_port(target);
  if (port == 0) {
    return kNoSocket;
  }
  const SocketHandle target_fd = open_tcp_socket();
  if (target_fd == kNoSocket) {
    return kNoSocket;
  }
  const ConnectStart start = set_non_blocking(target_fd)
                                 ? start_connecting_to_loopback(target_fd, port)
                                 : ConnectStart::kFailed;
  if (start == ConnectStart::kConnected) {
    return target_fd;
  }
  if (start == ConnectStart::kPending) {
    // Windows before 10 2004 never reports a refused connection to WSAPoll(); the time limit
    // still ends the wait.
    const auto deadline = Clock::now() + kConnectLimit;
    while (!server_.stopping() && Clock::now() < deadline) {
      SocketWait waiting{.socket = target_fd, .writable = true};
      if (wait_for_sockets(&waiting, 1, kPollStep) > 0) {
        if (!connect_failed(target_fd)) {
          return target_fd;
        }
        break;
      }
    }
  }
  close_socket(target_fd);
  return kNoSocket;
}

void ConnectProxy::relay(ProxyClientSide& client, SocketHandle target_fd) {
  // Client to target and target to client; each ends on its reader's end of file, passed on as a
  // half-close (towards a TLS client, a close-notify).
  bool client_open = true;
  bool target_open = true;
  auto last_traffic = Clock::now();
  char chunk[16 * 1024];
  while (!server_.stopping() && (client_open || target_open) &&
         Clock::now() - last_traffic < kIdleLimit) {
    SocketWait waiting[2] = {{.socket = client.fd(), .readable = client_open},
                             {.socket = target_fd, .readable = target_open}};
    const bool client_buffered = client_open && client.has_buffered();
    if (!client_buffered && wait_for_sockets(waiting, 2, kPollStep) <= 0) {
      continue;
    }
    if (client_open && (client_buffered || waiting[0].woke)) {
      const std::ptrdiff_t received = client.receive(chunk, sizeof chunk);
      if (received > 0) {
        last_traffic = Clock::now();
        if (!send_all(target_fd, chunk, static_cast<std::size_t>(received))) {
          return;
        }
      } else if (received == 0) {
        client_open = false;
        shutdown_writing(target_fd);
      } else if (received == ProxyClientSide::kFailed) {
        return;
      }
    }
    if (target_open && waiting[1].woke) {
      const std::ptrdiff_t received = receive_some(target_fd, chunk, sizeof chunk);
      if (received > 0) {
        last_traffic = Clock::now();
        if (!send_to_client(client, std::string_view(chunk, static_cast<std::size_t>(received)))) {
          return;
        }
      } else if (received == 0) {
        target_open = false;
        client.end_writing();
      } else if (last_socket_error() == SocketError::kOther) {
        return;
      }
    }
  }
}

}  // namespace vexo::testing
