#include "connect_proxy.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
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

std::string status_line(int status) {
  return "HTTP/1.1 " + std::to_string(status) + " Proxy Status\r\nContent-Length: 0\r\n\r\n";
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
          0, [raw = proxy.get()](int client_fd) { raw->serve_connection(client_fd); }, error)) {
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

void ConnectProxy::serve_connection(int client_fd) {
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
  }
  if (options_.refuse_with) {
    send_to_client(*client, status_line(*options_.refuse_with));
    return;
  }
  const int target_fd = open_tunnel(target);
  if (target_fd < 0) {
    send_to_client(*client, status_line(loopback_port(target) == 0 ? 403 : 502));
    return;
  }
  constexpr std::string_view kEstablished = "HTTP/1.1 200 Connection established\r\n\r\n";
  // Bytes the client sent right behind the head already belong to the tunnel.
  if (send_to_client(*client, kEstablished) &&
      send_all(target_fd, buffer.data() + head_end, buffer.size() - head_end)) {
    relay(*client, target_fd);
  }
  close(target_fd);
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
    pollfd waiting{client.fd(), POLLIN, 0};
    if (!client.has_buffered() && poll(&waiting, 1, static_cast<int>(kPollStep.count())) <= 0) {
      continue;
    }
    const ssize_t received = client.receive(chunk, sizeof chunk);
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
    const ssize_t sent = client.send_some(data.data(), data.size());
    if (sent > 0) {
      data.remove_prefix(static_cast<std::size_t>(sent));
    } else if (sent == ProxyClientSide::kTryAgain) {
      pollfd waiting{client.fd(), POLLOUT | POLLIN, 0};
      poll(&waiting, 1, static_cast<int>(kPollStep.count()));
    } else {
      return false;
    }
  }
  return true;
}

bool ConnectProxy::send_all(int socket_fd, const char* data, std::size_t size) {
  const auto deadline = Clock::now() + kWriteLimit;
  while (size > 0) {
    if (server_.stopping() || Clock::now() >= deadline) {
      return false;
    }
    const ssize_t sent = send(socket_fd, data, size, MSG_NOSIGNAL);
    if (sent > 0) {
      data += sent;
      size -= static_cast<std::size_t>(sent);
    } else if (sent < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd waiting{socket_fd, POLLOUT, 0};
      poll(&waiting, 1, static_cast<int>(kPollStep.count()));
    } else {
      return false;
    }
  }
  return true;
}

int ConnectProxy::open_tunnel(const std::string& target) {
  const std::uint16_t port = loopback_port(target);
  if (port == 0) {
    return -1;
  }
  const int target_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (target_fd < 0) {
    return -1;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (connect(target_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    return target_fd;
  }
  if (errno == EINPROGRESS) {
    const auto deadline = Clock::now() + kConnectLimit;
    while (!server_.stopping() && Clock::now() < deadline) {
      pollfd waiting{target_fd, POLLOUT, 0};
      if (poll(&waiting, 1, static_cast<int>(kPollStep.count())) > 0) {
        int failure = 0;
        socklen_t length = sizeof failure;
        if (getsockopt(target_fd, SOL_SOCKET, SO_ERROR, &failure, &length) == 0 && failure == 0) {
          return target_fd;
        }
        break;
      }
    }
  }
  close(target_fd);
  return -1;
}

void ConnectProxy::relay(ProxyClientSide& client, int target_fd) {
  // Client to target and target to client; each ends on its reader's end of file, passed on as a
  // half-close (towards a TLS client, a close-notify).
  bool client_open = true;
  bool target_open = true;
  auto last_traffic = Clock::now();
  char chunk[16 * 1024];
  while (!server_.stopping() && (client_open || target_open) &&
         Clock::now() - last_traffic < kIdleLimit) {
    pollfd waiting[2] = {{client.fd(), static_cast<short>(client_open ? POLLIN : 0), 0},
                         {target_fd, static_cast<short>(target_open ? POLLIN : 0), 0}};
    const bool client_buffered = client_open && client.has_buffered();
    if (!client_buffered && poll(waiting, 2, static_cast<int>(kPollStep.count())) <= 0) {
      continue;
    }
    if (client_open && (client_buffered || waiting[0].revents != 0)) {
      const ssize_t received = client.receive(chunk, sizeof chunk);
      if (received > 0) {
        last_traffic = Clock::now();
        if (!send_all(target_fd, chunk, static_cast<std::size_t>(received))) {
          return;
        }
      } else if (received == 0) {
        client_open = false;
        shutdown(target_fd, SHUT_WR);
      } else if (received == ProxyClientSide::kFailed) {
        return;
      }
    }
    if (target_open && waiting[1].revents != 0) {
      const ssize_t received = recv(target_fd, chunk, sizeof chunk, 0);
      if (received > 0) {
        last_traffic = Clock::now();
        if (!send_to_client(client, std::string_view(chunk, static_cast<std::size_t>(received)))) {
          return;
        }
      } else if (received == 0) {
        target_open = false;
        client.end_writing();
      } else if (errno != EAGAIN && errno != EINTR) {
        return;
      }
    }
  }
}

}  // namespace vexo::testing
