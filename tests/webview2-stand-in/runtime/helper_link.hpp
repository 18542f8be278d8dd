// The line of JSON messages to the Linux-side helper that drives Chromium (see
// ../helper/PROTOCOL.md). Sending never waits for an answer; every event the helper sends is
// handed to `on_event` on the link's reader thread, in the order it came.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

namespace vexo::stand_in {

class HelperLink {
 public:
  using EventSink = std::function<void(nlohmann::json event)>;

  // Connects to "127.0.0.1:PORT". On failure returns null and says why in `error`. When the
  // helper goes away, `on_event` gets {"ev":"linkLost"} once.
  static std::shared_ptr<HelperLink> connect(const std::string& address, EventSink on_event,
                                             std::string& error);
  // Returns once the helper has closed its side of the link (what it still sends is handed on).
  ~HelperLink();
  HelperLink(const HelperLink&) = delete;
  HelperLink& operator=(const HelperLink&) = delete;

  // From any thread; a lost link drops what is sent.
  void send(const nlohmann::json& op);

 private:
  // A Winsock SOCKET, kept as its integer so that this header needs no Winsock header.
  using Socket = std::uintptr_t;
  HelperLink(Socket socket, EventSink on_event);
  void read_lines();

  Socket socket_;
  EventSink on_event_;
  std::mutex sending_;
  std::thread reader_;
};

}  // namespace vexo::stand_in
