// The one network thread: every exchange in flight is a transfer of libcurl's multi interface,
// driven by this thread in curl_multi_poll (the same on every system), so a call that waits for
// the service holds no thread of its own. Each transfer keeps its own easy handle and its own
// connection; the loop only multiplexes their sockets and timers.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>

typedef void CURL;

namespace vexo::network {

// At most this many transfers have a connection open at once; later ones wait in line, in the
// order they came, and are never refused. (Each open connection is one file descriptor.)
inline constexpr std::size_t kMaxTransfersInFlight = 256;

// One transfer, as the network thread runs it. Every function is called on the network thread.
class Transfer {
 public:
  virtual ~Transfer() = default;
  // Its turn has come: the handle to run now, set up for the next hop; nullptr when the transfer
  // has already ended (it has then reported its own end, e.g. its time ran out while it waited).
  virtual CURL* begin() = 0;
  // The handle's run ended with `result` (a CURLcode) and is out of the loop. True to run it
  // again (begin() is called once more), false once the transfer has reported its end.
  virtual bool finished(int result) = 0;
  // When its time runs out. A transfer still waiting in line then is given its turn at once, so
  // that begin() can report its end, rather than when a connection frees up.
  virtual std::chrono::steady_clock::time_point deadline() const = 0;
};

// Starts the network thread if it is not running yet, without waiting for it: the thread loads
// libcurl and sets it up. Called once the window shows, so that the library is ready well before
// the page's first call.
void start_soon();

// Starts the network thread if need be and waits until libcurl is set up on it; false if it
// cannot run (the library cannot be loaded). No easy handle may be made before this has
// returned true.
bool ensure_started();

// Hands `transfer` to the network thread, which owns it from then on and destroys it once it
// has ended. Returns false, leaving `transfer` with the caller, only when there is no network
// thread (it could not be started, or the process is ending). Never waits for the network.
bool start_transfer(std::unique_ptr<Transfer>& transfer);

}  // namespace vexo::network
