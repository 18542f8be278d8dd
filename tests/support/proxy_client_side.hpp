// The client's side of a test proxy's connection: plain TCP for an http proxy, TLS for an https
// one. The socket is non-blocking; every call but the TLS handshake returns at once.
#pragma once

#include <openssl/ssl.h>

#include <cstddef>
#include <functional>
#include <memory>

#include "platform.hpp"

namespace vexo::testing {

class ProxyClientSide {
 public:
  // What receive() and send_some() return besides a count of bytes.
  static constexpr std::ptrdiff_t kTryAgain = -1;  // poll the socket, then call again
  static constexpr std::ptrdiff_t kFailed = -2;

  virtual ~ProxyClientSide() = default;
  ProxyClientSide(const ProxyClientSide&) = delete;
  ProxyClientSide& operator=(const ProxyClientSide&) = delete;

  SocketHandle fd() const { return fd_; }
  // Bytes already read off the socket and held: there is something to receive without polling.
  virtual bool has_buffered() const { return false; }
  // Bytes read (> 0), 0 at the end of the client's stream, or kTryAgain / kFailed.
  virtual std::ptrdiff_t receive(char* into, std::size_t size) = 0;
  // Bytes written (> 0), or kTryAgain / kFailed.
  virtual std::ptrdiff_t send_some(const char* data, std::size_t size) = 0;
  // Nothing more goes to the client: a half-close, or TLS's close-notify.
  virtual void end_writing() = 0;

 protected:
  explicit ProxyClientSide(SocketHandle fd) : fd_(fd) {}

 private:
  SocketHandle fd_;
};

std::unique_ptr<ProxyClientSide> plain_client_side(SocketHandle fd);

// The TLS server side on `fd` with `context`'s certificate, once its handshake is done, waiting
// while `keep_waiting` says so; nullptr when the handshake fails or is given up.
std::unique_ptr<ProxyClientSide> tls_client_side(SocketHandle fd, SSL_CTX* context,
                                                 const std::function<bool()>& keep_waiting);

}  // namespace vexo::testing
