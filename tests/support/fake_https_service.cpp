#include "fake_https_service.hpp"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace vexo::testing {
namespace {

// How long one wait lasts at most; a stopping server ends it at once through its stop_fd().
constexpr auto kPollStep = std::chrono::milliseconds(1000);
constexpr std::size_t kMaxHeadBytes = 1 << 20;

std::string lower_case(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

std::string_view reason_phrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    case 422:
      return "Unprocessable Entity";
    case 500:
      return "Internal Server Error";
    case 502:
      return "Bad Gateway";
    default:
      return "Status";
  }
}

bool has_field(const HeaderFields& fields, std::string_view lower_name) {
  return std::any_of(fields.begin(), fields.end(),
                     [&](const auto& field) { return lower_case(field.first) == lower_name; });
}

}  // namespace

ScriptedAnswer ScriptedAnswer::json(int status, std::string body) {
  return text(status, "application/json", std::move(body));
}

ScriptedAnswer ScriptedAnswer::text(int status, std::string content_type, std::string body) {
  ScriptedAnswer answer;
  answer.status = status;
  answer.headers = {{"Content-Type", std::move(content_type)}};
  answer.body = std::move(body);
  return answer;
}

ScriptedAnswer ScriptedAnswer::redirect(int status, std::string location) {
  ScriptedAnswer answer;
  answer.status = status;
  answer.headers = {{"Location", std::move(location)}};
  return answer;
}

ScriptedAnswer ScriptedAnswer::no_answer() {
  ScriptedAnswer answer;
  answer.behaviour = Behaviour::kNoAnswer;
  return answer;
}

ScriptedAnswer ScriptedAnswer::close_without_answer() {
  ScriptedAnswer answer;
  answer.behaviour = Behaviour::kClose;
  return answer;
}

ScriptedAnswer ScriptedAnswer::stalled_body(int status, std::string body, std::size_t stall_after) {
  ScriptedAnswer answer = json(status, std::move(body));
  answer.behaviour = Behaviour::kStallBody;
  answer.stall_after = stall_after;
  return answer;
}

ScriptedAnswer ScriptedAnswer::endless_body(int status, std::string prefix, std::string filler) {
  ScriptedAnswer answer = json(status, std::move(prefix));
  answer.behaviour = Behaviour::kEndlessBody;
  answer.omit_length = true;
  answer.filler = std::move(filler);
  return answer;
}

ScriptedAnswer ScriptedAnswer::endless_head() {
  ScriptedAnswer answer;
  answer.behaviour = Behaviour::kEndlessHead;
  answer.body = "HTTP/1.1 200 OK\r\n";
  answer.filler = "X-Filler: " + std::string(100, 'h') + "\r\n";
  return answer;
}

bool RecordedRequest::has_header(std::string_view lower_case_name) const {
  return has_field(headers, lower_case_name);
}

std::string RecordedRequest::header(std::string_view lower_case_name) const {
  for (const auto& [name, value] : headers) {
    if (name == lower_case_name) {
      return value;
    }
  }
  return {};
}

std::unique_ptr<FakeHttpsService> FakeHttpsService::start(const FakeServiceOptions& options,
                                                          std::string& error) {
  std::unique_ptr<FakeHttpsService> service(new FakeHttpsService());
  service->context_ = SSL_CTX_new(TLS_server_method());
  if (service->context_ == nullptr ||
      SSL_CTX_use_certificate_chain_file(service->context_, options.certificate_file.c_str()) !=
          1 ||
      SSL_CTX_use_PrivateKey_file(service->context_, options.private_key_file.c_str(),
                                  SSL_FILETYPE_PEM) != 1) {
    error = "cannot load the certificate " + options.certificate_file;
    return nullptr;
  }
  SSL_CTX_set_alpn_select_cb(service->context_, &FakeHttpsService::select_protocol, service.get());

  if (!service->server_.start(
          options.port,
          [raw = service.get()](SocketHandle socket_fd) { raw->serve_connection(socket_fd); },
          error)) {
    return nullptr;
  }
  return service;
}

FakeHttpsService::~FakeHttpsService() {
  stop();
  if (context_ != nullptr) {
    SSL_CTX_free(context_);
  }
}

void FakeHttpsService::stop() {
  server_.stop();
}

std::string FakeHttpsService::origin() const {
  return "https://127.0.0.1:" + std::to_string(port());
}

void FakeHttpsService::set_answer(const std::string& method, const std::string& target,
                                  ScriptedAnswer answer) {
  std::lock_guard lock(mutex_);
  answers_[method + " " + target] = std::move(answer);
}

void FakeHttpsService::set_redirect_chain(const std::string& first_target, int hops, int status,
                                          const std::string& final_target) {
  for (int hop = 0; hop < hops; ++hop) {
    const std::string target = hop == 0 ? first_target : "/hop/" + std::to_string(hop);
    const std::string next = hop + 1 == hops ? final_target : "/hop/" + std::to_string(hop + 1);
    set_answer("*", target, ScriptedAnswer::redirect(status, origin() + next));
  }
}

std::vector<RecordedRequest> FakeHttpsService::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<std::string> FakeHttpsService::offered_protocols() const {
  std::lock_guard lock(mutex_);
  return offered_protocols_;
}

int FakeHttpsService::select_protocol(SSL* /*ssl*/, const unsigned char** out,
                                      unsigned char* out_length, const unsigned char* in,
                                      unsigned int in_length, void* self) {
  auto* service = static_cast<FakeHttpsService*>(self);
  std::string offered;
  bool http11 = false;
  for (unsigned int at = 0; at < in_length;) {
    const unsigned int length = in[at];
    const std::string name(reinterpret_cast<const char*>(in + at + 1),
                           std::min(length, in_length - at - 1));
    if (!offered.empty()) {
      offered += ",";
    }
    offered += name;
    if (name == "http/1.1") {
      *out = in + at + 1;
      *out_length = static_cast<unsigned char>(length);
      http11 = true;
    }
    at += 1 + length;
  }
  {
    std::lock_guard lock(service->mutex_);
    service->offered_protocols_.push_back(offered);
  }
  return http11 ? SSL_TLSEXT_ERR_OK : SSL_TLSEXT_ERR_NOACK;
}

bool FakeHttpsService::wait_io(SocketWait socket) {
  SocketWait waiting[2] = {socket, {.socket = server_.stop_fd(), .readable = true}};
  wait_for_sockets(waiting, 2, kPollStep);
  return !server_.stopping();
}

bool FakeHttpsService::pause(std::chrono::milliseconds duration) {
  const auto until = std::chrono::steady_clock::now() + duration;
  while (!server_.stopping()) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      break;
    }
    SocketWait stop{.socket = server_.stop_fd(), .readable = true};
    wait_for_sockets(&stop, 1, std::min(left, kPollStep));
  }
  return !server_.stopping();
}

bool FakeHttpsService::may_retry(SSL* ssl, SocketHandle socket_fd, int result) {
  switch (SSL_get_error(ssl, result)) {
    case SSL_ERROR_WANT_READ:
      return wait_io({.socket = socket_fd, .readable = true});
    case SSL_ERROR_WANT_WRITE:
      return wait_io({.socket = socket_fd, .writable = true});
    default:
      return false;
  }
}

bool FakeHttpsService::handshake(SSL* ssl, SocketHandle socket_fd) {
  while (true) {
    const int result = SSL_accept(ssl);
    if (result == 1) {
      return true;
    }
    if (!may_retry(ssl, socket_fd, result)) {
      return false;  // e.g. the client refused our certificate
    }
  }
}

int FakeHttpsService::read_some(SSL* ssl, SocketHandle socket_fd, char* data, int size) {
  while (true) {
    const int result = SSL_read(ssl, data, size);
    if (result > 0) {
      return result;
    }
    if (!may_retry(ssl, socket_fd, result)) {
      return 0;
    }
  }
}

bool FakeHttpsService::write_all(SSL* ssl, SocketHandle socket_fd, std::string_view data) {
  while (!data.empty()) {
    const int chunk = static_cast<int>(std::min<std::size_t>(data.size(), 1 << 16));
    const int result = SSL_write(ssl, data.data(), chunk);
    if (result > 0) {
      data.remove_prefix(static_cast<std::size_t>(result));
      continue;
    }
    if (!may_retry(ssl, socket_fd, result)) {
      return false;
    }
  }
  return true;
}

bool FakeHttpsService::read_request(SSL* ssl, SocketHandle socket_fd, std::string& buffer,
                                    RecordedRequest& request) {
  char chunk[16384];
  std::size_t head_end = std::string::npos;
  while ((head_end = buffer.find("\r\n\r\n")) == std::string::npos) {
    if (buffer.size() > kMaxHeadBytes) {
      return false;
    }
    const int received = read_some(ssl, socket_fd, chunk, sizeof chunk);
    if (received <= 0) {
      return false;
    }
    buffer.append(chunk, static_cast<std::size_t>(received));
  }
  const std::string head = buffer.substr(0, head_end);
  buffer.erase(0, head_end + 4);

  std::size_t line_end = head.find("\r\n");
  const std::string request_line = head.substr(0, line_end);
  const std::size_t first_blank = request_line.find(' ');
  const std::size_t second_blank = request_line.find(' ', first_blank + 1);
  if (first_blank == std::string::npos || second_blank == std::string::npos) {
    return false;
  }
  request.method = request_line.substr(0, first_blank);
  request.target = request_line.substr(first_blank + 1, second_blank - first_blank - 1);
  request.version = request_line.substr(second_blank + 1);
  std::size_t content_length = 0;
  while (line_end != std::string::npos) {
    const std::size_t start = line_end + 2;
    line_end = head.find("\r\n", start);
    const std::string_view line = std::string_view(head).substr(
        start, line_end == std::string::npos ? std::string::npos : line_end - start);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      continue;
    }
    std::string name = lower_case(line.substr(0, colon));
    std::string value(trim(line.substr(colon + 1)));
    if (name == "content-length") {
      content_length = std::strtoull(value.c_str(), nullptr, 10);
    }
    request.headers.emplace_back(std::move(name), std::move(value));
  }
  while (buffer.size() < content_length) {
    const int received = read_some(ssl, socket_fd, chunk, sizeof chunk);
    if (received <= 0) {
      return false;
    }
    buffer.append(chunk, static_cast<std::size_t>(received));
  }
  request.body = buffer.substr(0, content_length);
  buffer.erase(0, content_length);
  return true;
}

ScriptedAnswer FakeHttpsService::answer_for(const RecordedRequest& request) const {
  std::lock_guard lock(mutex_);
  for (const std::string& key : {request.method + " " + request.target, "* " + request.target}) {
    const auto found = answers_.find(key);
    if (found != answers_.end()) {
      return found->second;
    }
  }
  return ScriptedAnswer::text(404, "text/plain", "no route");
}

void FakeHttpsService::wait_until_peer_closes(SSL* ssl, SocketHandle socket_fd) {
  char sink[4096];
  while (read_some(ssl, socket_fd, sink, sizeof sink) > 0) {
  }
}

void FakeHttpsService::write_forever(SSL* ssl, SocketHandle socket_fd, std::string_view unit) {
  std::string block;
  while (block.size() < (1 << 16)) {
    block += unit;
  }
  while (write_all(ssl, socket_fd, block)) {
  }
}

FakeHttpsService::Ending FakeHttpsService::respond(SSL* ssl, SocketHandle socket_fd,
                                                   const ScriptedAnswer& answer) {
  using Behaviour = ScriptedAnswer::Behaviour;
  if (answer.behaviour == Behaviour::kNoAnswer) {
    wait_until_peer_closes(ssl, socket_fd);
    return Ending::kClose;
  }
  if (answer.behaviour == Behaviour::kClose) {
    return Ending::kClose;
  }
  if (!pause(answer.head_delay)) {
    return Ending::kClose;
  }
  if (answer.behaviour == Behaviour::kEndlessHead) {
    if (write_all(ssl, socket_fd, answer.interim + answer.body)) {
      write_forever(ssl, socket_fd, answer.filler);
    }
    return Ending::kClose;
  }
  std::string head = answer.interim + "HTTP/1.1 " + std::to_string(answer.status) + " " +
                     std::string(reason_phrase(answer.status)) + "\r\n";
  for (const auto& [name, value] : answer.headers) {
    head += name + ": " + value + "\r\n";
  }
  // An endless body has no length to give.
  const bool endless = answer.behaviour == Behaviour::kEndlessBody;
  if (!answer.omit_length && !endless && !has_field(answer.headers, "content-length") &&
      !has_field(answer.headers, "transfer-encoding")) {
    head += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
  }
  head += "\r\n";
  switch (answer.behaviour) {
    case Behaviour::kStallBody:
      write_all(ssl, socket_fd, head + answer.body.substr(0, answer.stall_after));
      wait_until_peer_closes(ssl, socket_fd);
      return Ending::kClose;
    case Behaviour::kEndlessBody:
      if (write_all(ssl, socket_fd, head + answer.body)) {
        write_forever(ssl, socket_fd, answer.filler);
      }
      return Ending::kClose;
    case Behaviour::kDrip:
      if (!write_all(ssl, socket_fd, head)) {
        return Ending::kClose;
      }
      for (const char byte : answer.body) {
        if (!pause(answer.drip_interval) ||
            !write_all(ssl, socket_fd, std::string_view(&byte, 1))) {
          return Ending::kClose;
        }
      }
      wait_until_peer_closes(ssl, socket_fd);
      return Ending::kClose;
    case Behaviour::kResetMidBody:
      // The client takes what was written before the reset comes (a reset discards whatever
      // still waits in its receive buffer).
      write_all(ssl, socket_fd, head + answer.body.substr(0, answer.stall_after));
      pause(std::chrono::milliseconds(200));
      return Ending::kReset;
    default:
      break;
  }
  if (!write_all(ssl, socket_fd, head + answer.body)) {
    return Ending::kClose;
  }
  if (answer.close_after) {
    return answer.close_notify ? Ending::kClose : Ending::kCloseSilently;
  }
  return Ending::kKeepOpen;
}

void FakeHttpsService::serve_connection(SocketHandle socket_fd) {
  SSL* ssl = SSL_new(context_);
  Ending ending = Ending::kClose;
  // OpenSSL takes a Windows SOCKET as an int too: the handle is an index that always fits.
  if (ssl != nullptr && SSL_set_fd(ssl, static_cast<int>(socket_fd)) == 1 &&
      handshake(ssl, socket_fd)) {
    std::string buffer;
    while (!server_.stopping()) {
      RecordedRequest request;
      if (!read_request(ssl, socket_fd, buffer, request)) {
        ending = Ending::kClose;
        break;
      }
      {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
      }
      ending = respond(ssl, socket_fd, answer_for(request));
      if (ending != Ending::kKeepOpen) {
        break;
      }
    }
    if (ending == Ending::kReset) {
      reset_on_close(socket_fd);
    } else if (ending != Ending::kCloseSilently) {
      SSL_shutdown(ssl);
    }
  }
  SSL_free(ssl);
}

}  // namespace vexo::testing
