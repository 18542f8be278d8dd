// The vexo-plan-service executable as scripts and end-to-end tests run it.
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "child_process.hpp"

namespace vexo::plan {
namespace {

using namespace std::chrono_literals;
using testing::Child;

const std::string kExecutable = VEXO_PLAN_SERVICE_EXE;

// Ends a child that a failed test left running, so no server outlives the test.
struct ChildGuard {
  Child child;
  // Set once the exit status has been collected. From then on the system may reuse the pid, so the
  // destructor must not signal it.
  bool reaped = false;
  ~ChildGuard() {
    if (!reaped && child.pid > 0) {
      kill(child.pid, SIGKILL);
      // SIGKILL cannot be caught, so this wait ends, and it keeps the child from staying behind as
      // a zombie.
      waitpid(child.pid, nullptr, 0);
    }
    if (child.stdout_fd >= 0) {
      close(child.stdout_fd);
    }
  }
};

class StopSignal : public ::testing::TestWithParam<int> {};

TEST_P(StopSignal, EndsTheServiceWithStatusZero) {
  auto child = testing::Spawn({kExecutable, "--port", "0", "--pdf-port", "0", "--latest", "2.0.0"});
  ASSERT_TRUE(child.has_value());
  // Made right after the spawn, so that a failing ASSERT further down still ends the child.
  ChildGuard guard{*child};

  // With port 0 the system picks the port, so this line is the only source of it. It also signals
  // readiness: the client connects without retrying.
  auto line = testing::ReadLine(child->stdout_fd, 30s);
  ASSERT_TRUE(line.has_value()) << "no listening line";
  std::smatch port;
  ASSERT_TRUE(
      std::regex_match(*line, port, std::regex(R"(listening https://127\.0\.0\.1:(\d+)/api)")))
      << *line;

  httplib::SSLClient client("127.0.0.1", std::stoi(port[1].str()));
  client.set_ca_cert_path(VEXO_TEST_DEV_CA_DIR "/ca.pem");
  client.enable_server_certificate_verification(true);
  auto version = client.Get("/api/version");
  ASSERT_TRUE(version) << httplib::to_string(version.error());
  EXPECT_EQ(nlohmann::json::parse(version->body).at("latest"), "2.0.0");

  ASSERT_EQ(kill(child->pid, GetParam()), 0);
  auto status = testing::WaitForExit(child->pid, 30s);
  ASSERT_TRUE(status.has_value()) << "still running after the signal";
  guard.reaped = true;
  // False when the signal's default action killed the process, so this tells a handled signal from
  // an unhandled one.
  ASSERT_TRUE(WIFEXITED(*status)) << "ended by a signal";
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_FALSE(client.Get("/api/version")) << "still answering after exit";
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& param_info) {
                           return param_info.param == SIGTERM ? "SIGTERM" : "SIGINT";
                         });

TEST(ServiceProcess, RefusesBadOptionsAndAMissingCertificate) {
  auto bad_option = testing::Run({kExecutable, "--port", "http"});
  ASSERT_TRUE(bad_option.has_value());
  // Exit code 2 stands for unusable options and 1 for a failed start, so scripts can tell them
  // apart.
  EXPECT_EQ(bad_option->exit_code, 2);
  auto no_certificate =
      testing::Run({kExecutable, "--port", "0", "--pdf-port", "0", "--cert", "missing.pem"});
  ASSERT_TRUE(no_certificate.has_value());
  EXPECT_EQ(no_certificate->exit_code, 1);
  EXPECT_EQ(no_certificate->output, "") << "no listening line without a server";
}

}  // namespace
}  // namespace vexo::plan
