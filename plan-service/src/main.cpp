// vexo-plan-service: the local stand-in plan service for development, demos and tests.
#include <csignal>
#include <cstdio>
#include <string_view>
#include <vector>

#include "catalogue.hpp"
#include "command_line.hpp"
#include "embedded_catalogue.hpp"
#include "plan_service.hpp"

namespace {

// Blocks SIGINT and SIGTERM in every thread, so the main thread can take them with sigwait and
// stop the servers in order; a broken connection must not end the process either.
sigset_t BlockStopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  return signals;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vexo::plan;
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  auto parsed = ParseCommandLine(arguments);
  if (std::holds_alternative<HelpRequested>(parsed)) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (auto* error = std::get_if<std::string>(&parsed)) {
    std::fprintf(stderr, "vexo-plan-service: %s\n%s", error->c_str(), UsageText().c_str());
    return 2;
  }
  const ServiceSettings& settings = std::get<ServiceSettings>(parsed);

  auto catalogue = ParseCatalogue(EmbeddedCatalogueJson());
  if (auto* error = std::get_if<std::string>(&catalogue)) {
    std::fprintf(stderr, "vexo-plan-service: %s\n", error->c_str());
    return 1;
  }

  const sigset_t stop_signals = BlockStopSignals();
  auto started = PlanService::Start(settings, std::get<Catalogue>(std::move(catalogue)));
  if (auto* error = std::get_if<std::string>(&started)) {
    std::fprintf(stderr, "vexo-plan-service: %s\n", error->c_str());
    return 1;
  }
  auto& service = std::get<std::unique_ptr<PlanService>>(started);
  std::printf("listening https://127.0.0.1:%d/api\n", service->https_port());
  std::fflush(stdout);
  std::fprintf(stderr, "plan PDFs served at http://127.0.0.1:%d/plans/\n", service->pdf_port());

  int received = 0;
  sigwait(&stop_signals, &received);
  service->Stop();
  return 0;
}
