#include "proxy_client_side.hpp"

#include <chrono>
#include <climits>

namespace vexo::testing {
namespace {

constexpr auto kPollStep = std::chrono::milliseconds(20);

class PlainClientSide final : public ProxyClientSide {
 public:
  explicit PlainClientSide(SocketHandle fd) : ProxyClientSide(fd) {}

  std::ptrdiff_t receive(char* into, std::size_t size) override {
    const std::ptrdiff_t received = receive_some(fd(), into, size);
    if (received >= 0) {
      return received;
    }
    return last_socket_error() == SocketError::kOther ? kFailed : kTryAgain;
  }

  std::ptrdiff_t send_some(const char* data, std::size_t size) override {
    const std::ptrdiff_t sent = vexo::testing::send_some(fd(), data, size);
    if (sent > 0) {
      return sent;
    }
    return sent < 0 && last_socket_error() != SocketError::kOther ? kTryAgain : kFailed;
  }

  void end_writing() override { shutdown_writing(fd()); }
};

class TlsClientSide final : public ProxyClientSide {
 public:
  TlsClientSide(SSL* ssl, SocketHandle fd) : ProxyClientSide(fd), ssl_(ssl) {}
  ~TlsClientSide() override { SSL_free(ssl_); }

  bool has_buffered() const override { return SSL_pending(ssl_) > 0; }

  std::ptrdiff_t receive(char* into, std::size_t size) override {
    const int result = SSL_read(ssl_, into, static_cast<int>(size < INT_MAX ? size : INT_MAX));
    if (result > 0) {
      return result;
    }
    switch (SSL_get_error(ssl_, result)) {
      case SSL_ERROR_WANT_READ:
      case SSL_ERROR_WANT_WRITE:
        return kTryAgain;
      case SSL_ERROR_ZERO_RETURN:
        return 0;  // the client's close-notify
      default:
        return kFailed;
    }
  }

  std::ptrdiff_t send_some(const char* data, std::size_t size) override {
    const int result = SSL_write(ssl_, data, static_cast<int>(size < INT_MAX ? size : INT_MAX));
    if (result > 0) {
      return result;
    }
    const int error = SSL_get_error(ssl_, result);
    return error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE ? kTryAgain : kFailed;
  }

  // What a proxy does when the far end closes: it ends its own TLS stream properly.
  void end_writing() override { SSL_shutdown(ssl_); }

 private:
  SSL* ssl_;
};

}  // namespace

std::unique_ptr<ProxyClientSide> plain_client_side(SocketHandle fd) {
  return std::make_unique<PlainClientSide>(fd);
}

std::unique_ptr<ProxyClientSide> tls_client_side(SocketHandle fd, SSL_CTX* context,
                                                 const std::function<bool()>& keep_waiting) {
  SSL* ssl = SSL_new(context);
  // OpenSSL takes a Windows SOCKET as an int too: the handle is an index that always fits.
  if (ssl == nullptr || SSL_set_fd(ssl, static_cast<int>(fd)) != 1) {
    SSL_free(ssl);
    return nullptr;
  }
  auto side = std::make_unique<TlsClientSide>(ssl, fd);
  while (keep_waiting()) {
    const int result = SSL_accept(ssl);
    if (result == 1) {
      return side;
    }
    const int error = SSL_get_error(ssl, result);
    if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) {
      return nullptr;
    }
    SocketWait waiting{.socket = fd,
                       .readable = error == SSL_ERROR_WANT_READ,
                       .writable = error == SSL_ERROR_WANT_WRITE};
    wait_for_sockets(&waiting, 1, kPollStep);
  }
  return nullptr;
}

}  // namespace vexo::testing
