/*
 * Starts a real service inside the test process on free loopback ports and talks to it over TLS
 * and plain HTTP, so that routing, JSON shapes, status codes and certificate checks are exercised
 * together. The fixture pairs each started service with a client that verifies against the
 * development CA. Ports are read back from the running service, so a start has to succeed before a
 * client can be built. The last two tests do without the fixture, since one needs a delayed
 * service and the other a start that fails.
 */
#include "plan_service.hpp"

#include <httplib.h>

#include <gtest/gtest.h>

#include <future>
#include <nlohmann/json.hpp>
#include <string>

#include "embedded_catalogue.hpp"
#include "pdf_contents.hpp"

namespace vexo::plan {
namespace {

using nlohmann::json;

constexpr const char* kDevCa = VEXO_TEST_DEV_CA_DIR "/ca.pem";

ServiceSettings LoopbackSettings() {
  ServiceSettings settings;
  settings.cert_path = VEXO_TEST_DEV_CA_DIR "/server.pem";
  settings.key_path = VEXO_TEST_DEV_CA_DIR "/server.key";
  // /api/version reports this string, so the version test can compare against an exact value.
  settings.latest_version = "1.1.0";
  return settings;  // ports 0: any free loopback port
}

// Records a failed start as a test failure and returns null, because the ASSERT macros cannot be
// used in a function that returns a value. Callers check for null before they use the service.
std::unique_ptr<PlanService> StartService(ServiceSettings settings) {
  auto catalogue = ParseCatalogue(EmbeddedCatalogueJson());
  // std::get throws if the embedded catalogue did not parse, so that case ends the test with an
  // exception and not with a message of its own.
  auto started = PlanService::Start(std::move(settings), std::get<Catalogue>(std::move(catalogue)));
  if (auto* error = std::get_if<std::string>(&started)) {
    ADD_FAILURE() << *error;
    return nullptr;
  }
  return std::move(std::get<std::unique_ptr<PlanService>>(started));
}

// A client that trusts only the development CA and checks the certificate and host.
std::unique_ptr<httplib::SSLClient> TrustingClient(int port) {
  auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", port);
  client->set_ca_cert_path(kDevCa);
  client->enable_server_certificate_verification(true);
  client->set_connection_timeout(10);
  client->set_read_timeout(30);
  return client;
}

// A request the service answers with 200. The refusal cases copy it and change one field, so that
// the refusal can be traced to that field.
json PlanBody() {
  return {{"project_name", "某石化厂反应釜吊装"},
          {"load_t", 12},
          {"radius_m", 10},
          {"lift_height_m", 20},
          {"site_constraint", ""},
          {"scheme", "single_crane"},
          {"with_wind", false},
          {"eye_type", "LiftingZSDE"},
          {"shackle_standard", "shacklesG210"},
          {"rope_type", "6\u00d737"}};
}

class PlanServiceOverTls : public ::testing::Test {
 protected:
  void SetUp() override {
    service_ = StartService(LoopbackSettings());
    // A fatal failure in SetUp keeps the test body from running, so the bodies use service_ and
    // client_ without checking them.
    ASSERT_NE(service_, nullptr);
    client_ = TrustingClient(service_->https_port());
  }

  // The Result is empty when no HTTP answer arrived at all, so tests assert it before they read a
  // status.
  httplib::Result Plan(const std::string& body) {
    return client_->Post("/api/plan", body, "application/json");
  }

  // Members are destroyed in reverse order: the client goes first, while the service it is
  // connected to still exists.
  std::unique_ptr<PlanService> service_;
  std::unique_ptr<httplib::SSLClient> client_;
};

TEST_F(PlanServiceOverTls, AnswersAPlanWhosePdfIsServedOverLoopbackHttp) {
  auto answer = Plan(PlanBody().dump());
  ASSERT_TRUE(answer) << httplib::to_string(answer.error());
  ASSERT_EQ(answer->status, 200) << answer->body;
  EXPECT_EQ(answer->get_header_value("Content-Type"), "application/json");
  const json plan = json::parse(answer->body);

  const json& picked = plan.at("picked");
  for (const char* text : {"manufacturer", "model", "type"}) {
    EXPECT_TRUE(picked.at(text).is_string()) << text;
  }
  for (const char* number : {"max_lift_t", "chosen_boom_m", "rated_at_r_t", "safety_margin_pct"}) {
    EXPECT_TRUE(picked.at(number).is_number()) << number;
  }
  EXPECT_GE(picked.at("safety_margin_pct").get<double>(), 20.0);
  const json& alternatives = plan.at("alternatives");
  ASSERT_TRUE(alternatives.is_array());
  // An empty list is accepted too; the loop below then checks nothing.
  EXPECT_LE(alternatives.size(), 3u);
  for (const json& alternative : alternatives) {
    EXPECT_TRUE(alternative.at("manufacturer").is_string());
    EXPECT_TRUE(alternative.at("model").is_string());
    EXPECT_TRUE(alternative.at("max_lift_t").is_number());
    EXPECT_TRUE(alternative.at("margin_pct").is_number());
    // Strictly greater: an alternative that merely equals the pick's max_lift_t fails.
    EXPECT_GT(alternative.at("max_lift_t").get<double>(), picked.at("max_lift_t").get<double>());
  }

  // The link is absolute and leads to the plain HTTP port, not to the TLS port that answered the
  // plan.
  const std::string prefix = "http://127.0.0.1:" + std::to_string(service_->pdf_port()) + "/plans/";
  const std::string url = plan.at("pdf_url").get<std::string>();
  ASSERT_TRUE(url.starts_with(prefix)) << url;
  httplib::Client browser("127.0.0.1", service_->pdf_port());
  auto pdf = browser.Get(url.substr(url.find("/plans/")));
  ASSERT_TRUE(pdf);
  EXPECT_EQ(pdf->status, 200);
  EXPECT_EQ(pdf->get_header_value("Content-Type"), "application/pdf");
  ASSERT_TRUE(pdf->body.starts_with("%PDF-"));
  auto inspection = testing::InspectPdf(pdf->body);
  ASSERT_TRUE(inspection.has_value());
  EXPECT_GE(inspection->pages, 1);

  auto missing = browser.Get("/plans/00000000000000000000000000000000.pdf");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
  // The API is not served on the PDF port: a path that answers 200 over TLS is a 404 here.
  auto elsewhere = browser.Get("/api/version");
  ASSERT_TRUE(elsewhere);
  EXPECT_EQ(elsewhere->status, 404);
}

TEST_F(PlanServiceOverTls, AnswersVersionAndOptions) {
  auto version = client_->Get("/api/version");
  ASSERT_TRUE(version) << httplib::to_string(version.error());
  EXPECT_EQ(version->status, 200);
  EXPECT_EQ(json::parse(version->body), json({{"latest", "1.1.0"}}));

  auto options = client_->Get("/api/options");
  ASSERT_TRUE(options);
  EXPECT_EQ(options->status, 200);
  const json lists = json::parse(options->body);
  // Flattens one list into "value=label" strings in the order served, so a single comparison
  // covers values, labels, order and count.
  auto labels = [&](const char* list) {
    std::vector<std::string> pairs;
    for (const json& item : lists.at(list).at("items")) {
      pairs.push_back(item.at("value").get<std::string>() + "=" +
                      item.at("label").get<std::string>());
    }
    return pairs;
  };
  EXPECT_EQ(labels("schemes"),
            (std::vector<std::string>{
                "single_crane=单机吊装 (最常用)", "dual_crane=双机抬吊 (超重超长设备)",
                "single_rotate=单机扳转 (石化塔器就位)", "direct_lift=直接提升法 (液压提升系统)",
                "counterweight_method=压重法 (边缘工况扩稳)"}));
  EXPECT_EQ(
      labels("eye_types"),
      (std::vector<std::string>{"LiftingZSDE=轴式吊耳 (ZSDE)", "LiftingDBDELS=单板端立式 (DBDELS)",
                                "LiftingDBDEWS=单板端卧式 (DBDEWS)",
                                "LiftingCBBSDE=侧板卜式 (CBBSDE)", "LiftingLWDE=立卧式 (LWDE)"}));
  EXPECT_EQ(labels("shackle_standards"),
            (std::vector<std::string>{
                "shacklesG210=Crosby G210 (弓型带销)", "shacklesG209=Crosby G209 (D 型)",
                "shacklesGB=GB 标准", "shacklesGBD=GB D 型", "shacklesGBG=GB 弓型",
                "SHT3515G=SH/T 3515 石化弓型", "SHT3515D=SH/T 3515 石化 D 型"}));
  EXPECT_EQ(labels("rope_types"),
            (std::vector<std::string>{"6\u00d77=6\u00d77 (硬)", "6\u00d719=6\u00d719 (中)",
                                      "6\u00d737=6\u00d737 (软 · 推荐)", "8\u00d719=8\u00d719",
                                      "8\u00d737=8\u00d737"}));
  EXPECT_EQ(lists.at("rope_types").at("default"), "6\u00d737");
}

TEST_F(PlanServiceOverTls, RefusalsCarryADetailTheClientCanShow) {
  struct Case {
    std::string body;
    int status;
    // Tells the two shapes of a refusal apart: a plain string, or, for a field of the wrong type,
    // a structured detail.
    bool detail_is_text;
    const char* contains;
  };
  json wrong_type = PlanBody();
  // The string "12" in place of the number 12 gives 422, whereas a number of the right type but
  // out of range, such as radius 0, gives 400.
  wrong_type["load_t"] = "12";
  json special = PlanBody();
  special["scheme"] = "counterweight_method";
  json too_heavy = PlanBody();
  too_heavy["load_t"] = 5000;
  json zero = PlanBody();
  zero["radius_m"] = 0;
  // The last body is 102400 spaces: it is refused for its size with 413, not as malformed JSON
  // with 400 like the first.
  for (const Case& c : {
           Case{"{not json", 400, true, "JSON"},
           Case{wrong_type.dump(), 422, false, "load_t"},
           Case{zero.dump(), 400, true, "起吊半径必须大于 0 米"},
           Case{special.dump(), 422, true, "专项方案"},
           Case{too_heavy.dump(), 422, true, "没有满足工况的起重机"},
           Case{std::string(100 * 1024, ' '), 413, true, "过大"},
       }) {
    auto answer = Plan(c.body);
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    // The body is cut to 80 bytes in the message because the oversized case would flood the
    // output.
    EXPECT_EQ(answer->status, c.status) << c.body.substr(0, 80);
    // Parsing without exceptions turns text that is not JSON into a discarded value, which is no
    // object, so the next assertion can report the raw answer.
    const json body = json::parse(answer->body, nullptr, false);
    ASSERT_TRUE(body.is_object()) << answer->body;
    EXPECT_EQ(body.at("detail").is_string(), c.detail_is_text) << answer->body;
    EXPECT_NE(answer->body.find(c.contains), std::string::npos) << answer->body;
  }
  auto unknown = client_->Get("/api/nothing");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->status, 404);
  EXPECT_TRUE(json::parse(unknown->body).at("detail").is_string());
}

TEST_F(PlanServiceOverTls, AClientWithoutTheDevelopmentCaRefusesTheConnection) {
  httplib::SSLClient stranger("127.0.0.1", service_->https_port());
  stranger.set_ca_cert_path(VEXO_TEST_DEV_CA_DIR "/selfsigned.pem");
  stranger.enable_server_certificate_verification(true);
  auto answer = stranger.Get("/api/version");
  // There is no answer at all, not an error status: verification fails before any HTTP is
  // exchanged.
  EXPECT_FALSE(answer);
}

TEST(PlanServiceDelay, StoppingReleasesADelayedPlanRequest) {
  ServiceSettings settings = LoopbackSettings();
  // Five minutes outlast both waits below, so the delay running out cannot be what ends the
  // request.
  settings.plan_delay = std::chrono::minutes(5);
  auto service = StartService(settings);
  ASSERT_NE(service, nullptr);
  auto client = TrustingClient(service->https_port());
  // Post blocks, so it runs on a thread of its own. The future's destructor waits for that thread,
  // and `pending` is destroyed before `client`, so even an early return from an ASSERT leaves the
  // captured client alive long enough.
  auto pending = std::async(std::launch::async, [&] {
    return client->Post("/api/plan", PlanBody().dump(), "application/json");
  });
  // Give the request time to reach the service; a request still connecting is refused instead.
  EXPECT_EQ(pending.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  service->Stop();
  // A delayed request must not hold the service for the rest of its delay.
  ASSERT_EQ(pending.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  auto answer = pending.get();
  // Stopping may answer the request with 503 or drop its connection; both count as released.
  if (answer) {
    EXPECT_EQ(answer->status, 503);
  }
}

TEST(PlanServiceStart, ReportsAPortInUseAndAMissingCertificate) {
  auto first = StartService(LoopbackSettings());
  ASSERT_NE(first, nullptr);
  ServiceSettings clash = LoopbackSettings();
  // Only the HTTPS port clashes; the PDF port stays 0.
  clash.https_port = first->https_port();
  auto catalogue = std::get<Catalogue>(ParseCatalogue(EmbeddedCatalogueJson()));
  auto started = PlanService::Start(clash, catalogue);
  // Start returns its error as text, which has to name the cause: the port here, the certificate
  // path below.
  ASSERT_TRUE(std::holds_alternative<std::string>(started));
  EXPECT_NE(std::get<std::string>(started).find(std::to_string(first->https_port())),
            std::string::npos);

  ServiceSettings missing = LoopbackSettings();
  missing.cert_path = "no-such-certificate.pem";
  started = PlanService::Start(missing, catalogue);
  ASSERT_TRUE(std::holds_alternative<std::string>(started));
  EXPECT_NE(std::get<std::string>(started).find("no-such-certificate.pem"), std::string::npos);
}

}  // namespace
}  // namespace vexo::plan
