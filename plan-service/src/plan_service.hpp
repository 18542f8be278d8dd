#pragma once
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>

#include "catalogue.hpp"
#include "command_line.hpp"
#include "pdf_store.hpp"

namespace httplib {
class Server;
class SSLServer;
struct Request;
struct Response;
}  // namespace httplib

namespace vexo::plan {

// The two loopback servers: the API over https and the plan PDFs over plain http, so that a
// browser opens a plan without a certificate warning. Both listen on 127.0.0.1 only.
class PlanService {
 public:
  // Binds both ports and starts serving; the error text says what could not be set up.
  static std::variant<std::unique_ptr<PlanService>, std::string> Start(ServiceSettings settings,
                                                                       Catalogue catalogue);
  ~PlanService();
  PlanService(const PlanService&) = delete;
  PlanService& operator=(const PlanService&) = delete;

  int https_port() const { return https_port_; }
  int pdf_port() const { return pdf_port_; }

  // Stops both servers, wakes delayed requests and waits for the listener threads. Idempotent.
  void Stop();

 private:
  PlanService(ServiceSettings settings, Catalogue catalogue);
  std::string Listen();
  void Route();
  void AnswerPlan(const httplib::Request& request, httplib::Response& response);
  void AnswerPdf(const httplib::Request& request, httplib::Response& response);
  // Waits out the demonstration delay; false when the service began stopping meanwhile.
  bool WaitPlanDelay();

  ServiceSettings settings_;
  Catalogue catalogue_;
  PdfStore pdfs_;
  std::unique_ptr<httplib::SSLServer> https_;
  std::unique_ptr<httplib::Server> http_;
  int https_port_ = 0;
  int pdf_port_ = 0;
  std::thread https_thread_;
  std::thread http_thread_;
  std::mutex render_mutex_;  // fontconfig and pango font maps are not shared across threads
  std::mutex stop_mutex_;
  std::condition_variable stop_signal_;
  bool stopping_ = false;
};

}  // namespace vexo::plan
