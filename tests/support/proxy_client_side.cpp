#include "proxy_client_side.hpp"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <climits>

namespace vexo::testing {
namespace {

constexpr int kPollStepMs = 20;

class PlainClientSide final : public ProxyClientSide {
 public:
  explicit PlainClientSide(int fd) : ProxyClientSide(fd) {}

  ssize_t receive(char* into, std::size_t size) override {
    const ssize_t received = recv(fd(), into, size, 0);
    if (received >= 0) {
      return received;
    }
    return errno == EAGAIN || errno == EINTR ? kTryAgain : kFailed;
  }

  ssize_t send_some(const char* data, std::size_t size) override {
    const ssize_t sent = send(fd(), data, size, MSG_NOSIGNAL);
    if (sent > 0) {
      return sent;
    }
    return sent < 0 && (errno == EAGAIN || errno == EINTR) ? kTryAgain : kFailed;
  }

  void end_writing() override { shutdown(fd(), SHUT_WR); }
};

class TlsClientSide final : public ProxyClientSide {
 public:
  TlsClientSide(SSL* ssl, int fd) : ProxyClientSide(fd), ssl_(ssl) {}
  ~TlsClientSide() override { SSL_free(ssl_); }

  bool has_buffered() const override { return SSL_pending(ssl_) > 0; }

  ssize_t receive(char* into, std::size_t size) override {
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

  ssize_t send_some(const char* data, std::size_t size) override {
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

std::unique_ptr<ProxyClientSide> plain_client_side(int fd) {
  return std::make_unique<PlainClientSide>(fd);
}

std::unique_ptr<ProxyClientSide> tls_client_side(int fd, SSL_CTX* context,
                                                 const std::function<bool()>& keep_waiting) {
  SSL* ssl = SSL_new(context);
  if (ssl == nullptr || SSL_set_fd(ssl, fd) != 1) {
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
    pollfd waiting{fd, static_cast<short>(error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT), 0};
    poll(&waiting, 1, kPollStepMs);
  }
  return nullptr;
}

}  // namespace vexo::testing
