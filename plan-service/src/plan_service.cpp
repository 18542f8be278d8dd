/*
 * Runs an https server for the API and an http server for finished PDFs, each on its own listener
 * thread. A plan request is decoded, matched to cranes, rendered to a PDF and put in the shared
 * store under a new id; the answer holds a URL on the second server, whose handler looks the id up
 * in that store. Listen sets everything up in a fixed order: servers, routes, both ports, then
 * threads. Stop reverses this, first waking delayed requests, then stopping the servers, then
 * joining the threads.
 */
#include "plan_service.hpp"

#include <httplib.h>
#include <openssl/ssl.h>
#include <sys/socket.h>

#include <ctime>

#include "crane_selection.hpp"
#include "option_lists.hpp"
#include "plan_document.hpp"
#include "plan_request.hpp"
#include "plan_response.hpp"

namespace vexo::plan {
namespace {

constexpr const char* kLoopback = "127.0.0.1";
constexpr size_t kMaxRequestBytes = 64 * 1024;  // a plan request is well under 1 KiB
constexpr size_t kKeptPlans = 50;
constexpr auto kStartTimeout = std::chrono::seconds(10);
// Stopping waits for open connections; idle ones (a browser keeps the PDF's) end this soon.
constexpr time_t kKeepAliveSeconds = 1;
constexpr time_t kReadTimeoutSeconds = 3;

// The replace handler turns invalid UTF-8 into the replacement character, where the default would
// throw in the middle of an answer. Being a template, it keeps the member order of an
// ordered_json.
template <typename Json>
void SendJson(httplib::Response& response, int status, const Json& body) {
  response.status = status;
  response.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                       "application/json");
}

void SendDetail(httplib::Response& response, int status, const std::string& detail) {
  SendJson(response, status, nlohmann::json{{"detail", detail}});
}

std::string LocalTimeText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the caller's own struct, so handlers on different threads share no buffer.
  // The formatted text has 16 characters and fits.
  localtime_r(&now, &local);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M", &local);
  return buffer;
}

// httplib's default also sets SO_REUSEPORT, with which a second service would silently share
// the port with a running one. SO_REUSEADDR alone still allows a quick restart.
void ExclusivePortOptions(socket_t socket) {
  int yes = 1;
  setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

// Returns the port actually bound, or a negative number on failure. Port 0 lets the system choose
// a free one. The socket options must be set first, because they are applied when the socket is
// created for binding.
int Bind(httplib::Server& server, int port) {
  server.set_socket_options(ExclusivePortOptions);
  server.set_keep_alive_timeout(kKeepAliveSeconds);
  server.set_read_timeout(kReadTimeoutSeconds, 0);
  if (port == 0) {
    return server.bind_to_any_port(kLoopback);
  }
  return server.bind_to_port(kLoopback, port) ? port : -1;
}

}  // namespace

PlanService::PlanService(ServiceSettings settings, Catalogue catalogue)
    : settings_(std::move(settings)), catalogue_(std::move(catalogue)), pdfs_(kKeptPlans) {}

// A std::thread destroyed while still joinable ends the process, and the handlers use this object,
// so both threads must be joined before the members go.
PlanService::~PlanService() {
  Stop();
}

std::variant<std::unique_ptr<PlanService>, std::string> PlanService::Start(ServiceSettings settings,
                                                                           Catalogue catalogue) {
  // The constructor is private, so std::make_unique cannot call it.
  std::unique_ptr<PlanService> service(new PlanService(std::move(settings), std::move(catalogue)));
  // On an error the half-built service is destroyed here, and its destructor runs Stop, which
  // therefore has to cope with servers and threads that do not exist yet.
  if (std::string error = service->Listen(); !error.empty()) {
    return error;
  }
  return service;
}

std::string PlanService::Listen() {
  https_ =
      std::make_unique<httplib::SSLServer>(settings_.cert_path.c_str(), settings_.key_path.c_str());
  if (!https_->is_valid()) {
    return "cannot load the certificate " + settings_.cert_path + " with the key " +
           settings_.key_path;
  }
  SSL_CTX_set_min_proto_version(https_->ssl_context(), TLS1_2_VERSION);
  http_ = std::make_unique<httplib::Server>();
  // Handlers are registered before any thread serves, so the routing tables do not change under a
  // running request.
  Route();

  https_port_ = Bind(*https_, settings_.https_port);
  if (https_port_ < 0) {
    return "cannot listen on 127.0.0.1:" + std::to_string(settings_.https_port);
  }
  // With a setting of 0 this holds the port the system picked, which the PDF URLs need. Both port
  // members are written before the threads start, so handlers can read them without a lock.
  pdf_port_ = Bind(*http_, settings_.pdf_port);
  if (pdf_port_ < 0) {
    return "cannot listen on 127.0.0.1:" + std::to_string(settings_.pdf_port);
  }
  // Threads start after both binds have succeeded, so a port that is taken leaves no server
  // running.
  https_thread_ = std::thread([this] { https_->listen_after_bind(); });
  http_thread_ = std::thread([this] { http_->listen_after_bind(); });
  // stop() only reaches a server that has begun its loop, so wait for both loops to run.
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  while (!https_->is_running() || !http_->is_running()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return std::string("the servers did not start");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return {};
}

void PlanService::Route() {
  https_->set_payload_max_length(kMaxRequestBytes);
  https_->Post("/api/plan", [this](const httplib::Request& request, httplib::Response& response) {
    AnswerPlan(request, response);
  });
  https_->Get("/api/version", [this](const httplib::Request&, httplib::Response& response) {
    SendJson(response, 200, nlohmann::json{{"latest", settings_.latest_version}});
  });
  https_->Get("/api/options", [](const httplib::Request&, httplib::Response& response) {
    SendJson(response, 200, OptionListsJson());
  });
  // Every failure of the API answers with a JSON `detail`, including those httplib raises itself.
  https_->set_error_handler([](const httplib::Request&, httplib::Response& response) {
    // This handler also runs for error answers that the routes wrote themselves; without this test
    // their specific `detail` would be overwritten.
    if (!response.body.empty()) {
      return;
    }
    if (response.status == 404) {
      SendDetail(response, 404, "Not Found");
    } else if (response.status == 413) {
      SendDetail(response, 413, "请求内容过大");
    } else {
      SendDetail(response, response.status,
                 "请求无效 (HTTP " + std::to_string(response.status) + ")");
    }
  });
  // The exception's own text is not passed on; the caller gets one fixed message.
  https_->set_exception_handler(
      [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        SendDetail(response, 500, "服务内部错误, 请稍后重试");
      });

  // The group captures the id for AnswerPdf. Ids from NewPlanId must have this form of 32
  // lowercase hex digits, or the URLs handed out would not match.
  http_->Get(R"(/plans/([0-9a-f]{32})\.pdf)",
             [this](const httplib::Request& request, httplib::Response& response) {
               AnswerPdf(request, response);
             });
  http_->set_error_handler([](const httplib::Request&, httplib::Response& response) {
    if (response.body.empty()) {
      response.set_content("未找到该方案 PDF", "text/plain; charset=utf-8");
    }
  });
}

bool PlanService::WaitPlanDelay() {
  std::unique_lock lock(stop_mutex_);
  // wait_for returns the value of the predicate, so the negation is true when the full delay
  // passed without a stop. If stopping had already begun, it returns at once.
  return !stop_signal_.wait_for(lock, settings_.plan_delay, [this] { return stopping_; });
}

void PlanService::AnswerPlan(const httplib::Request& http_request, httplib::Response& response) {
  if (settings_.plan_delay.count() > 0 && !WaitPlanDelay()) {
    SendDetail(response, 503, "服务正在停止, 请稍后重试");
    return;
  }
  auto decoded = DecodePlanRequest(http_request.body);
  if (auto* rejection = std::get_if<RequestRejection>(&decoded)) {
    SendJson(response, rejection->status, rejection->body);
    return;
  }
  const PlanRequest& request = std::get<PlanRequest>(decoded);
  auto selected = SelectCranes(catalogue_, {request.load_t, request.radius_m, request.lift_height_m,
                                            request.scheme, request.with_wind});
  if (auto* refusal = std::get_if<SelectionRefusal>(&selected)) {
    SendDetail(response, 422, refusal->detail);
    return;
  }
  const Selection& selection = std::get<Selection>(selected);

  std::string id = NewPlanId();
  std::optional<std::string> pdf;
  {
    // One PDF is rendered at a time; decoding and crane selection stay outside the lock and can
    // run in parallel.
    std::lock_guard lock(render_mutex_);
    pdf = RenderPlanPdf({request, selection, id, LocalTimeText()});
  }
  if (!pdf) {
    SendDetail(response, 500, "方案 PDF 生成失败, 请稍后重试");
    return;
  }
  // The URL must be built before the next statement moves `id` away.
  const std::string url = "http://127.0.0.1:" + std::to_string(pdf_port_) + "/plans/" + id + ".pdf";
  // The PDF is stored before the answer is filled in, so the link works as soon as the client has
  // it.
  pdfs_.Add(std::move(id), std::move(*pdf));
  SendJson(response, 200, PlanResponseJson(selection, url));
}

void PlanService::AnswerPdf(const httplib::Request& request, httplib::Response& response) {
  auto pdf = pdfs_.Find(request.matches[1].str());
  if (!pdf) {
    response.status = 404;
    response.set_content("未找到该方案 PDF (服务只保留最近生成的方案, 重启后清空)",
                         "text/plain; charset=utf-8");
    return;
  }
  response.set_header("Content-Disposition", "inline; filename=\"plan.pdf\"");
  response.set_header("Cache-Control", "no-store");
  response.set_content(*pdf, "application/pdf");
}

void PlanService::Stop() {
  {
    // The flag is set under the mutex that WaitPlanDelay holds while testing it; otherwise the
    // notification could fall between its test and its sleep and be missed.
    std::lock_guard lock(stop_mutex_);
    stopping_ = true;
  }
  // Delayed handlers are woken before the joins, which would otherwise have to wait out their
  // remaining delay.
  stop_signal_.notify_all();
  if (https_) {
    https_->stop();
  }
  if (http_) {
    http_->stop();
  }
  // After a join the thread is no longer joinable, so a later call skips it; the same test covers
  // a thread that was never started.
  if (https_thread_.joinable()) {
    https_thread_.join();
  }
  if (http_thread_.joinable()) {
    http_thread_.join();
  }
}

}  // namespace vexo::plan
