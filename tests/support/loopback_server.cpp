#include "loopback_server.hpp"
#include "loopback_listener.hpp"

#include <chrono>
#include <cstdint>
#include <utility>

namespace vexo::testing {
namespace {

constexpr auto kPollStep = std::chrono::milliseconds(20);

}  // namespace

LoopbackServer::~LoopbackServer() {
  stop();
}

bool LoopbackServer::start(std::uint16_t port, Handler handler, std::string& error) {
  const LoopbackListener listener = listen_on_loopback(port, error);
  if (listener.fd == kNoSocket) {
    return false;
  }
  if (!stop_signal_.open(error)) {
    close_socket(listener.fd);
    return false;
  }
  handler_ = std::move(handler);
  listen_fd_ = listener.fd;
  port_ = listener.port;
  acceptor_ = std::thread([this] { accept_loop(); });
  return true;
}

void LoopbackServer::stop() {
  stopping_ = true;
  stop_signal_.raise();
  if (acceptor_.joinable()) {
    acceptor_.join();
  }
  if (listen_fd_ != kNoSocket) {
    close_socket(listen_fd_);
    listen_fd_ = kNoSocket;
  }
  std::list<Worker> workers;
  {
    std::lock_guard lock(mutex_);
    workers.swap(workers_);
  }
  for (Worker& worker : workers) {
    worker.thread.join();
  }
}

void LoopbackServer::accept_loop() {
  // The mask is per thread and every connection thread inherits it from this one.
  block_broken_pipe_signal();
  while (!stopping_) {
    SocketWait waiting{.socket = listen_fd_, .readable = true};
    if (wait_for_sockets(&waiting, 1, kPollStep) <= 0) {
      reap_finished_workers();
      continue;
    }
    // Non-blocking, and answers go out as soon as they are written: no 40 ms wait for a delayed
    // acknowledgement.
    const SocketHandle connection = accept_connection(listen_fd_);
    if (connection == kNoSocket) {
      continue;
    }
    ++connections_accepted_;
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(mutex_);
    workers_.push_back(Worker{std::thread([this, connection, done] {
                                handler_(connection);
                                close_socket(connection);
                                *done = true;
                              }),
                              done});
  }
}

void LoopbackServer::reap_finished_workers() {
  std::list<Worker> finished;
  {
    std::lock_guard lock(mutex_);
    for (auto it = workers_.begin(); it != workers_.end();) {
      if (*it->done) {
        finished.splice(finished.end(), workers_, it++);
      } else {
        ++it;
      }
    }
  }
  for (Worker& worker : finished) {
    worker.thread.join();
  }
}

}  // namespace vexo::testing
