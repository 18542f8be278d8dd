// Accepts connections on 127.0.0.1 and serves each on its own thread, for the test peers. Every
// wait is bounded; the server stops when destroyed.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform.hpp"

namespace vexo::testing {

class LoopbackServer {
 public:
  // Serves one accepted, non-blocking socket; the server closes it when the handler returns.
  // A handler ends its waits soon once stopping() is true.
  using Handler = std::function<void(SocketHandle socket_fd)>;

  LoopbackServer() = default;
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // Listens on 127.0.0.1:`port` (0 picks a free port) and starts accepting. False with the
  // reason in `error`. Once only.
  bool start(std::uint16_t port, Handler handler, std::string& error);

  std::uint16_t port() const { return port_; }
  bool stopping() const { return stopping_.load(); }
  // Readable once the server is stopping: a handler polls it beside its socket and so can wait
  // long without waking up every few milliseconds.
  SocketHandle stop_fd() const { return stop_signal_.socket(); }
  std::size_t connections_accepted() const { return connections_accepted_.load(); }

  // Stops accepting, closes the listening socket and joins every connection's thread.
  void stop();

 private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };

  void accept_loop();
  void reap_finished_workers();

  Handler handler_;
  SocketHandle listen_fd_ = kNoSocket;
  WakeUpSignal stop_signal_;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<std::size_t> connections_accepted_{0};
  std::thread acceptor_;
  std::mutex mutex_;  // guards workers_
  std::list<Worker> workers_;
};

}  // namespace vexo::testing
