#include "platform.hpp"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdlib>
#include <thread>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#endif

#include <algorithm>
#include <climits>
#include <vector>

namespace vexo::testing {
namespace {

sockaddr_in loopback_address(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  return address;
}

}  // namespace

#ifdef _WIN32

namespace {

// Winsock stays started until the process ends: the peers' threads may still be closing
// sockets while static objects are destroyed.
bool winsock_started() {
  static const bool started = [] {
    WSADATA data{};
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

int clamped_length(std::size_t size) {
  return static_cast<int>(std::min<std::size_t>(size, INT_MAX));
}

bool set_option(SocketHandle socket, int level, int name, const void* value, int size) {
  return setsockopt(socket, level, name, static_cast<const char*>(value), size) == 0;
}

}  // namespace

SocketHandle open_tcp_socket() {
  if (!winsock_started()) {
    return kNoSocket;
  }
  // The flags socket() itself uses, and no inheritance by child processes.
  return WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                    WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
}

void close_socket(SocketHandle socket) {
  closesocket(socket);
}

bool set_non_blocking(SocketHandle socket) {
  u_long non_blocking = 1;
  return ioctlsocket(socket, FIONBIO, &non_blocking) == 0;
}

void allow_quick_rebind(SocketHandle /*socket*/) {}

std::uint16_t bind_to_loopback(SocketHandle socket, std::uint16_t port) {
  sockaddr_in address = loopback_address(port);
  int length = sizeof address;
  if (bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return 0;
  }
  return ntohs(address.sin_port);
}

bool start_listening(SocketHandle listener) {
  return listen(listener, SOMAXCONN) == 0;
}

SocketHandle accept_connection(SocketHandle listener) {
  const SocketHandle connection = accept(listener, nullptr, nullptr);
  if (connection == kNoSocket) {
    return kNoSocket;
  }
  const int one = 1;
  set_option(connection, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  if (!set_non_blocking(connection)) {
    closesocket(connection);
    return kNoSocket;
  }
  return connection;
}

ConnectStart start_connecting_to_loopback(SocketHandle socket, std::uint16_t port) {
  const sockaddr_in address = loopback_address(port);
  if (connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    return ConnectStart::kConnected;
  }
  return WSAGetLastError() == WSAEWOULDBLOCK ? ConnectStart::kPending : ConnectStart::kFailed;
}

bool connect_failed(SocketHandle socket) {
  int failure = 0;
  int length = sizeof failure;
  return getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&failure), &length) !=
             0 ||
         failure != 0;
}

std::ptrdiff_t send_some(SocketHandle socket, const char* data, std::size_t size) {
  return send(socket, data, clamped_length(size), 0);
}

std::ptrdiff_t receive_some(SocketHandle socket, char* into, std::size_t size) {
  return recv(socket, into, clamped_length(size), 0);
}

SocketError last_socket_error() {
  switch (WSAGetLastError()) {
    case WSAEWOULDBLOCK:
      return SocketError::kWouldBlock;
    case WSAEINTR:
      return SocketError::kInterrupted;
    default:
      return SocketError::kOther;
  }
}

std::string last_socket_error_text() {
  return "Winsock error " + std::to_string(WSAGetLastError());
}

void shutdown_writing(SocketHandle socket) {
  shutdown(socket, SD_SEND);
}

void reset_on_close(SocketHandle socket) {
  const linger abort_now{1, 0};
  set_option(socket, SOL_SOCKET, SO_LINGER, &abort_now, sizeof abort_now);
}

void block_broken_pipe_signal() {}

int wait_for_sockets(SocketWait* waits, std::size_t count, std::chrono::milliseconds timeout) {
  std::vector<WSAPOLLFD> polled(count);
  for (std::size_t i = 0; i < count; ++i) {
    polled[i].fd = waits[i].socket;
    polled[i].events =
        static_cast<SHORT>((waits[i].readable ? POLLIN : 0) | (waits[i].writable ? POLLOUT : 0));
  }
  const int woken =
      WSAPoll(polled.data(), static_cast<ULONG>(count), static_cast<INT>(timeout.count()));
  for (std::size_t i = 0; i < count; ++i) {
    waits[i].woke = woken > 0 && polled[i].revents != 0;
  }
  return woken;
}

WakeUpSignal::~WakeUpSignal() {
  if (waiting_end_ != kNoSocket) {
    closesocket(waiting_end_);
  }
  if (raising_end_ != kNoSocket) {
    closesocket(raising_end_);
  }
}

bool WakeUpSignal::open(std::string& error) {
  // A throwaway listener pairs the two ends; the end accepted must be our own connection, not a
  // stranger's that came first.
  const SocketHandle listener = open_tcp_socket();
  std::uint16_t port = 0;
  if (listener == kNoSocket || (port = bind_to_loopback(listener, 0)) == 0 ||
      listen(listener, 1) != 0) {
    error = "no loopback socket to wake up on: " + last_socket_error_text();
    if (listener != kNoSocket) {
      closesocket(listener);
    }
    return false;
  }
  raising_end_ = open_tcp_socket();
  if (raising_end_ != kNoSocket &&
      start_connecting_to_loopback(raising_end_, port) == ConnectStart::kConnected) {
    waiting_end_ = accept(listener, nullptr, nullptr);
  }
  closesocket(listener);
  sockaddr_in ours{};
  sockaddr_in theirs{};
  int our_length = sizeof ours;
  int their_length = sizeof theirs;
  if (waiting_end_ == kNoSocket ||
      getsockname(raising_end_, reinterpret_cast<sockaddr*>(&ours), &our_length) != 0 ||
      getpeername(waiting_end_, reinterpret_cast<sockaddr*>(&theirs), &their_length) != 0 ||
      ours.sin_port != theirs.sin_port || ours.sin_addr.s_addr != theirs.sin_addr.s_addr) {
    error = "no loopback socket pair to wake up on: " + last_socket_error_text();
    return false;
  }
  return true;
}

void WakeUpSignal::raise() {
  if (raising_end_ != kNoSocket) {
    const char byte = 1;
    send(raising_end_, &byte, 1, 0);
  }
}

TerminationWait::TerminationWait() = default;

bool TerminationWait::wait(std::chrono::milliseconds lifetime) const {
  std::this_thread::sleep_for(lifetime);
  return false;
}

bool set_environment_variable(const std::string& name, const std::string& value) {
  return _putenv_s(name.c_str(), value.c_str()) == 0;
}

bool unset_environment_variable(const std::string& name) {
  return _putenv_s(name.c_str(), "") == 0;
}

#else  // Linux

SocketHandle open_tcp_socket() {
  return socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

void close_socket(SocketHandle socket) {
  close(socket);
}

bool set_non_blocking(SocketHandle socket) {
  const int flags = fcntl(socket, F_GETFL);
  return flags >= 0 && fcntl(socket, F_SETFL, flags | O_NONBLOCK) == 0;
}

void allow_quick_rebind(SocketHandle socket) {
  const int yes = 1;
  setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

std::uint16_t bind_to_loopback(SocketHandle socket, std::uint16_t port) {
  sockaddr_in address = loopback_address(port);
  socklen_t length = sizeof address;
  if (bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return 0;
  }
  return ntohs(address.sin_port);
}

bool start_listening(SocketHandle listener) {
  return listen(listener, SOMAXCONN) == 0;
}

SocketHandle accept_connection(SocketHandle listener) {
  const SocketHandle connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (connection >= 0) {
    const int one = 1;
    setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  return connection;
}

ConnectStart start_connecting_to_loopback(SocketHandle socket, std::uint16_t port) {
  const sockaddr_in address = loopback_address(port);
  if (connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    return ConnectStart::kConnected;
  }
  return errno == EINPROGRESS ? ConnectStart::kPending : ConnectStart::kFailed;
}

bool connect_failed(SocketHandle socket) {
  int failure = 0;
  socklen_t length = sizeof failure;
  return getsockopt(socket, SOL_SOCKET, SO_ERROR, &failure, &length) != 0 || failure != 0;
}

std::ptrdiff_t send_some(SocketHandle socket, const char* data, std::size_t size) {
  return send(socket, data, size, MSG_NOSIGNAL);
}

std::ptrdiff_t receive_some(SocketHandle socket, char* into, std::size_t size) {
  return recv(socket, into, size, 0);
}

SocketError last_socket_error() {
  if (errno == EAGAIN || errno == EWOULDBLOCK) {
    return SocketError::kWouldBlock;
  }
  return errno == EINTR ? SocketError::kInterrupted : SocketError::kOther;
}

std::string last_socket_error_text() {
  return std::strerror(errno);
}

void shutdown_writing(SocketHandle socket) {
  shutdown(socket, SHUT_WR);
}

void reset_on_close(SocketHandle socket) {
  const linger abort_now{1, 0};
  setsockopt(socket, SOL_SOCKET, SO_LINGER, &abort_now, sizeof abort_now);
}

void block_broken_pipe_signal() {
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
}

int wait_for_sockets(SocketWait* waits, std::size_t count, std::chrono::milliseconds timeout) {
  std::vector<pollfd> polled(count);
  for (std::size_t i = 0; i < count; ++i) {
    polled[i].fd = waits[i].socket;
    polled[i].events =
        static_cast<short>((waits[i].readable ? POLLIN : 0) | (waits[i].writable ? POLLOUT : 0));
  }
  const int woken = poll(polled.data(), count, static_cast<int>(timeout.count()));
  for (std::size_t i = 0; i < count; ++i) {
    waits[i].woke = woken > 0 && polled[i].revents != 0;
  }
  return woken;
}

WakeUpSignal::~WakeUpSignal() {
  if (waiting_end_ != kNoSocket) {
    close(waiting_end_);
  }
}

bool WakeUpSignal::open(std::string& error) {
  waiting_end_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (waiting_end_ < 0) {
    error = "no eventfd";
    return false;
  }
  raising_end_ = waiting_end_;
  return true;
}

void WakeUpSignal::raise() {
  if (raising_end_ != kNoSocket) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = write(raising_end_, &one, sizeof one);
  }
}

namespace {

sigset_t termination_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  return signals;
}

}  // namespace

TerminationWait::TerminationWait() {
  const sigset_t signals = termination_signals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

bool TerminationWait::wait(std::chrono::milliseconds lifetime) const {
  const sigset_t signals = termination_signals();
  const timespec limit{static_cast<time_t>(lifetime.count() / 1000),
                       static_cast<long>(lifetime.count() % 1000) * 1000000L};
  int taken = -1;
  while ((taken = sigtimedwait(&signals, nullptr, &limit)) < 0 && errno == EINTR) {
  }
  return taken >= 0;
}

bool set_environment_variable(const std::string& name, const std::string& value) {
  return setenv(name.c_str(), value.c_str(), 1) == 0;
}

bool unset_environment_variable(const std::string& name) {
  return unsetenv(name.c_str()) == 0;
}

#endif

}  // namespace vexo::testing
