// Winsock before anything that brings windows.h.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "helper_link.hpp"

#include <string_view>
#include <utility>

namespace vexo::stand_in {

std::shared_ptr<HelperLink> HelperLink::connect(const std::string& address, EventSink on_event,
                                                std::string& error) {
  const auto colon = address.rfind(':');
  if (colon == std::string::npos) {
    error = "the helper's address '" + address + "' is not HOST:PORT";
    return nullptr;
  }
  WSADATA data{};
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
    error = "Winsock could not be started";
    return nullptr;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string host = address.substr(0, colon);
  const std::string port = address.substr(colon + 1);
  if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || found == nullptr) {
    error = "the helper's address '" + address + "' cannot be resolved";
    return nullptr;
  }
  const SOCKET socket = ::socket(found->ai_family, found->ai_socktype, found->ai_protocol);
  const bool connected =
      socket != INVALID_SOCKET &&
      ::connect(socket, found->ai_addr, static_cast<int>(found->ai_addrlen)) == 0;
  freeaddrinfo(found);
  if (!connected) {
    if (socket != INVALID_SOCKET) {
      closesocket(socket);
    }
    error =
        "the helper at " + address + " does not answer (" + std::to_string(WSAGetLastError()) + ")";
    return nullptr;
  }
  const BOOL no_delay = TRUE;
  setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&no_delay),
             sizeof no_delay);
  return std::shared_ptr<HelperLink>(new HelperLink(socket, std::move(on_event)));
}

HelperLink::HelperLink(Socket socket, EventSink on_event)
    : socket_(socket), on_event_(std::move(on_event)), reader_([this] { read_lines(); }) {}

HelperLink::~HelperLink() {
  // The helper hears of this end on one socket and of the app's next environment on another, in
  // no set order between the two: so the link is over only once the helper has closed its side
  // too (it ends a connection at the end of the DLL's, after it has let go of the environment),
  // and a next environment's connection always comes after.
  shutdown(socket_, SD_SEND);
  // The last holder may be the reader itself, handing on its last event.
  if (reader_.get_id() == std::this_thread::get_id()) {
    reader_.detach();
  } else if (reader_.joinable()) {
    reader_.join();
  }
  // Closed only once its reader is done: a handle closed under a reader's next recv may already
  // be another object's, made meanwhile by another thread, and the reader would wait on that.
  closesocket(socket_);
}

void HelperLink::send(const nlohmann::json& op) {
  const std::string line = op.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  const std::lock_guard lock(sending_);
  std::size_t sent = 0;
  while (sent < line.size()) {
    const int n = ::send(socket_, line.data() + sent, static_cast<int>(line.size() - sent), 0);
    if (n <= 0) {
      return;
    }
    sent += static_cast<std::size_t>(n);
  }
}

void HelperLink::read_lines() {
  std::string pending;
  char buffer[65536];
  for (;;) {
    const int n = recv(socket_, buffer, sizeof buffer, 0);
    if (n <= 0) {
      break;
    }
    pending.append(buffer, static_cast<std::size_t>(n));
    std::size_t start = 0;
    for (auto end = pending.find('\n', start); end != std::string::npos;
         end = pending.find('\n', start)) {
      auto event = nlohmann::json::parse(std::string_view(pending).substr(start, end - start),
                                         nullptr, false);
      start = end + 1;
      if (event.is_object()) {
        on_event_(std::move(event));
      }
    }
    pending.erase(0, start);
  }
  on_event_(nlohmann::json{{"ev", "linkLost"}});
}

}  // namespace vexo::stand_in
