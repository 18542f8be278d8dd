// A scripted HTTPS peer on 127.0.0.1 for tests: real TLS (OpenSSL), answers chosen per request
// target, every request recorded. Every wait is bounded and the server stops when destroyed.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "loopback_server.hpp"
#include "platform.hpp"

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

namespace vexo::testing {

using HeaderFields = std::vector<std::pair<std::string, std::string>>;

struct ScriptedAnswer {
  enum class Behaviour {
    kAnswer,        // interim heads, head and body
    kNoAnswer,      // read the request, never write anything
    kStallBody,     // head with the full Content-Length, `stall_after` body bytes, then nothing
    kClose,         // read the request and close the connection without a word
    kEndlessBody,   // head and body, then `filler` again and again until the client goes
    kEndlessHead,   // `body` as raw bytes (e.g. a status line), then `filler` without end
    kDrip,          // head, then the body one byte every `drip_interval`
    kResetMidBody,  // head with the full Content-Length, `stall_after` body bytes, then a TCP reset
  };

  int status = 200;
  HeaderFields headers;
  std::string body;
  std::chrono::milliseconds head_delay{0};  // wait before the head is written
  Behaviour behaviour = Behaviour::kAnswer;
  std::size_t stall_after = 0;
  // Raw heads written before the answer's own (1xx answers, for example).
  std::string interim;
  // What the endless behaviours repeat.
  std::string filler;
  std::chrono::milliseconds drip_interval{1000};
  // No Content-Length of the peer's own (the body then ends where the connection does).
  bool omit_length = false;
  // End the connection once the answer is written: with TLS close-notify, or without it (the TCP
  // connection simply closes).
  bool close_after = false;
  bool close_notify = true;

  static ScriptedAnswer json(int status, std::string body);
  static ScriptedAnswer text(int status, std::string content_type, std::string body);
  static ScriptedAnswer redirect(int status, std::string location);
  static ScriptedAnswer no_answer();
  static ScriptedAnswer close_without_answer();
  static ScriptedAnswer stalled_body(int status, std::string body, std::size_t stall_after);
  // `status` with the head's Content-Type JSON and no length, `prefix` and then `filler` forever.
  static ScriptedAnswer endless_body(int status, std::string prefix, std::string filler);
  // A status line, then header lines without end.
  static ScriptedAnswer endless_head();
};

struct RecordedRequest {
  std::string method;
  std::string target;
  std::string version;
  HeaderFields headers;  // names in lower case, in the order sent
  std::string body;

  bool has_header(std::string_view lower_case_name) const;
  std::string header(std::string_view lower_case_name) const;
};

struct FakeServiceOptions {
  std::string certificate_file;  // PEM chain the server presents
  std::string private_key_file;
  std::uint16_t port = 0;  // 0: an ephemeral port
};

class FakeHttpsService {
 public:
  // The server listening, or nullptr with the reason in `error`.
  static std::unique_ptr<FakeHttpsService> start(const FakeServiceOptions& options,
                                                 std::string& error);
  ~FakeHttpsService();
  FakeHttpsService(const FakeHttpsService&) = delete;
  FakeHttpsService& operator=(const FakeHttpsService&) = delete;

  std::uint16_t port() const { return server_.port(); }
  // "https://127.0.0.1:PORT"
  std::string origin() const;

  // The answer to METHOD TARGET; METHOD "*" matches any method. Unscripted targets get 404.
  void set_answer(const std::string& method, const std::string& target, ScriptedAnswer answer);
  // `hops` redirections in a row, each answering `status`: `first_target`, then /hop/1 …
  // /hop/(hops-1), the last pointing at `final_target`. Any method.
  void set_redirect_chain(const std::string& first_target, int hops, int status,
                          const std::string& final_target);

  std::vector<RecordedRequest> requests() const;
  std::size_t connections_accepted() const { return server_.connections_accepted(); }
  // The application protocols each client offered in its TLS handshake, comma-separated.
  std::vector<std::string> offered_protocols() const;

  // Stops accepting, ends every connection and joins all threads; also done by the destructor.
  void stop();

 private:
  FakeHttpsService() = default;
  void serve_connection(SocketHandle socket_fd);
  // After a failed TLS call: waits until the socket is ready when OpenSSL asks for that, and
  // says whether to call again (false for a real error or a wait that ran out).
  bool may_retry(SSL* ssl, SocketHandle socket_fd, int result);
  bool handshake(SSL* ssl, SocketHandle socket_fd);
  bool read_request(SSL* ssl, SocketHandle socket_fd, std::string& buffer,
                    RecordedRequest& request);
  // How a connection ends after an answer.
  enum class Ending { kKeepOpen, kClose, kCloseSilently, kReset };
  Ending respond(SSL* ssl, SocketHandle socket_fd, const ScriptedAnswer& answer);
  // Writes `unit` again and again until the client stops reading or the server stops.
  void write_forever(SSL* ssl, SocketHandle socket_fd, std::string_view unit);
  void wait_until_peer_closes(SSL* ssl, SocketHandle socket_fd);
  // Waits until `socket` is ready as asked, the server stops or a poll step ends.
  bool wait_io(SocketWait socket);
  bool pause(std::chrono::milliseconds duration);
  int read_some(SSL* ssl, SocketHandle socket_fd, char* data, int size);
  bool write_all(SSL* ssl, SocketHandle socket_fd, std::string_view data);
  ScriptedAnswer answer_for(const RecordedRequest& request) const;

  static int select_protocol(SSL* ssl, const unsigned char** out, unsigned char* out_length,
                             const unsigned char* in, unsigned int in_length, void* self);

  SSL_CTX* context_ = nullptr;

  mutable std::mutex mutex_;  // guards the three below
  std::map<std::string, ScriptedAnswer> answers_;
  std::vector<RecordedRequest> requests_;
  std::vector<std::string> offered_protocols_;

  // Last, so that its connection threads end before anything they use goes.
  LoopbackServer server_;
};

}  // namespace vexo::testing
