#include "loopback_server.hpp"
#include "loopback_listener.hpp"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <utility>

namespace vexo::testing {
namespace {

constexpr auto kPollStep = std::chrono::milliseconds(20);

}  // namespace

LoopbackServer::~LoopbackServer() {
  stop();
  if (stop_fd_ >= 0) {
    close(stop_fd_);
  }
}

bool LoopbackServer::start(std::uint16_t port, Handler handler, std::string& error) {
  const LoopbackListener listener = listen_on_loopback(port, error);
  if (listener.fd < 0) {
    return false;
  }
  stop_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (stop_fd_ < 0) {
    close(listener.fd);
    error = "no eventfd";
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
  if (stop_fd_ >= 0) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = write(stop_fd_, &one, sizeof one);
  }
  if (acceptor_.joinable()) {
    acceptor_.join();
  }
  if (listen_fd_ >= 0) {
    close(listen_fd_);
    listen_fd_ = -1;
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
  // Writing to a client that has gone must fail with EPIPE, not end the process. The mask is
  // per thread and every connection thread inherits it from this one.
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
  while (!stopping_) {
    pollfd waiting{listen_fd_, POLLIN, 0};
    if (poll(&waiting, 1, static_cast<int>(kPollStep.count())) <= 0) {
      reap_finished_workers();
      continue;
    }
    const int connection = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (connection < 0) {
      continue;
    }
    ++connections_accepted_;
    // Answers go out as soon as they are written: no 40 ms wait for a delayed acknowledgement.
    const int one = 1;
    setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(mutex_);
    workers_.push_back(Worker{std::thread([this, connection, done] {
                                handler_(connection);
                                close(connection);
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
