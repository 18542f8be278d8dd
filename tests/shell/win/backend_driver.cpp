// Starts the Windows backend as the program does, with a command table that answers every call
// "Command NAME not found" and a page of one document, for tests of the start path (the missing
// runtime's dialog and the failure that follows it). Ends as start-up ends: 0 after a normal close,
// abnormally with the message on standard error when the window cannot be set up.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <variant>

#include "../brotli_helpers.hpp"
#include "app_config.hpp"
#include "shell/backend.hpp"
#include "shell/start_up_failure.hpp"

int main() {
  vexo::testing::TestTable page;
  page.add("/index.html", "<!doctype html><title>Kelvaro</title><p>stand-in page</p>");
  const vexo::shell::EmbeddedContext context{.config = &vexo::config::kAppConfig,
                                             .assets = page.table()};
  vexo::shell::AppBuilder builder;
  builder.add_url_opener();
  builder.invoke_handler([](vexo::Call call) {
    call.complete(vexo::failed_outcome("Command " + call.command + " not found"));
  });
  auto built = vexo::shell::build_desktop_app(builder, context);
  if (const auto* failure = std::get_if<vexo::Failure>(&built)) {
    vexo::shell::fail_start_up("error while running Kelvaro application: " + failure->text);
  }
  const int status = std::get<std::unique_ptr<vexo::shell::DesktopApp>>(built)->run();
  std::fflush(nullptr);
  std::_Exit(status);
}
