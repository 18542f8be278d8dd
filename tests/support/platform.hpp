// What the test peers need from the operating system, on Linux (BSD sockets, signals, setenv) and
// on Windows (Winsock, _putenv_s) alike: the only place that knows which one it is built for.
// Nothing here includes a system header, so no platform macro reaches the peers' own code.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vexo::testing {

#ifdef _WIN32
using SocketHandle = std::uintptr_t;                         // Winsock's SOCKET
inline constexpr SocketHandle kNoSocket = ~SocketHandle{0};  // INVALID_SOCKET
#else
using SocketHandle = int;
inline constexpr SocketHandle kNoSocket = -1;
#endif

// --- sockets ------------------------------------------------------------------------------

// A blocking IPv4 TCP socket that no child process inherits, or kNoSocket. The first call
// starts Winsock for the rest of the process.
SocketHandle open_tcp_socket();
void close_socket(SocketHandle socket);
bool set_non_blocking(SocketHandle socket);

// Lets a listener take a port whose earlier connections are still closing. Only Linux needs
// that; Windows allows it anyway, and its SO_REUSEADDR would let a second listener share the port.
void allow_quick_rebind(SocketHandle socket);
// Binds to 127.0.0.1:`port` (0 picks a free port): the port bound, or 0 on failure.
std::uint16_t bind_to_loopback(SocketHandle socket, std::uint16_t port);
// With the longest queue the system allows: a burst of clients (hundreds of calls at once) must
// not find it full, as a refused connection attempt is only tried again a second later.
bool start_listening(SocketHandle listener);
// A waiting connection, non-blocking and sending small writes at once; kNoSocket if none.
SocketHandle accept_connection(SocketHandle listener);

enum class ConnectStart { kConnected, kPending, kFailed };
// Starts connecting the non-blocking `socket` to 127.0.0.1:`port`. A pending connection is done
// when the socket is writable; connect_failed() then tells how it went.
ConnectStart start_connecting_to_loopback(SocketHandle socket, std::uint16_t port);
bool connect_failed(SocketHandle socket);

// Bytes sent or received (a receive of 0 is the peer's end of stream), or -1 with the reason in
// last_socket_error(). Sending to a peer that has gone never raises SIGPIPE.
std::ptrdiff_t send_some(SocketHandle socket, const char* data, std::size_t size);
std::ptrdiff_t receive_some(SocketHandle socket, char* into, std::size_t size);

enum class SocketError { kWouldBlock, kInterrupted, kOther };
// How the calling thread's last socket call failed.
SocketError last_socket_error();
// Its description, for messages.
std::string last_socket_error_text();

// Half-closes: the peer reads the end of the stream, and can still send.
void shutdown_writing(SocketHandle socket);
// Closing the socket then sends a TCP reset instead of the orderly end.
void reset_on_close(SocketHandle socket);

// Writing to a peer that has gone through a plain write() (as OpenSSL does) must fail with EPIPE
// instead of ending the process: blocks SIGPIPE for this thread and the threads it starts later.
// Windows has no such signal.
void block_broken_pipe_signal();

// One socket of a wait_for_sockets() call.
struct SocketWait {
  SocketHandle socket = kNoSocket;
  bool readable = false;  // wait until there is something to read (or the stream's end)
  bool writable = false;  // wait until there is room to write (or a pending connect ends)
  bool woke = false;      // set by the wait: asked-for readiness, an error or a hang-up
};

// poll() (WSAPoll() on Windows) over `count` sockets, for at most `timeout`: how many woke,
// 0 when the time ran out, -1 on failure.
int wait_for_sockets(SocketWait* waits, std::size_t count, std::chrono::milliseconds timeout);

// A signal that threads wait for beside their sockets: once raised, its socket stays readable.
// An eventfd on Linux. WSAPoll() waits for sockets only (no pipe, no event), so on Windows it is
// the receiving end of a connected loopback TCP pair to which raise() writes a byte.
class WakeUpSignal {
 public:
  WakeUpSignal() = default;
  ~WakeUpSignal();
  WakeUpSignal(const WakeUpSignal&) = delete;
  WakeUpSignal& operator=(const WakeUpSignal&) = delete;

  // False with the reason in `error`. Once only.
  bool open(std::string& error);
  // What to wait on for reading; kNoSocket before open().
  SocketHandle socket() const { return waiting_end_; }
  void raise();

 private:
  SocketHandle waiting_end_ = kNoSocket;
  SocketHandle raising_end_ = kNoSocket;  // the same eventfd on Linux
};

// --- the process --------------------------------------------------------------------------

// Waits for SIGTERM or SIGINT, or until a lifetime runs out. Create it before any thread starts:
// every thread inherits the signals blocked, so that only wait() takes them. On Windows it waits
// for the lifetime; Ctrl+C and a termination end the process as they always do.
class TerminationWait {
 public:
  TerminationWait();
  // True when a signal ended the wait, false when the time ran out.
  bool wait(std::chrono::milliseconds lifetime) const;
};

// --- the environment ----------------------------------------------------------------------

// False if the variable could not be changed. On Windows an empty value removes the variable, and
// names are not case-sensitive.
bool set_environment_variable(const std::string& name, const std::string& value);
bool unset_environment_variable(const std::string& name);

}  // namespace vexo::testing
