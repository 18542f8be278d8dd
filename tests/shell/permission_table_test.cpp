#include "shell/access/permission_table.hpp"

#include <gtest/gtest.h>

#include <string>

#include "shell/access/facility_catalogue.hpp"

namespace vexo::shell {
namespace {

bool allowed_for_main(const std::string& operation) {
  return access_allowed(kPermissionTable, operation, kPrivateOrigin, "main");
}

TEST(PermissionTableTest, ReadingsAndTheOpenerAreGrantedToTheMainWindow) {
  for (const char* op :
       {"window.title", "window.inner_size", "window.outer_size", "window.position",
        "window.scale_factor", "window.is_maximized", "window.is_focused", "window.theme",
        "app.name", "app.version", "app.identifier", "opener.open_url", "opener.reveal_item"}) {
    EXPECT_TRUE(allowed_for_main(op)) << op;
  }
}

TEST(PermissionTableTest, ChangesWebViewsAndOpeningPathsAreNotGranted) {
  for (const char* op : {"window.set_title", "window.set_size", "window.set_position",
                         "window.close", "webview.create", "opener.open_path"}) {
    EXPECT_FALSE(allowed_for_main(op)) << op;
  }
}

TEST(PermissionTableTest, OperationNamesMatchExactly) {
  for (const char* op : {"Window.title", "window.title ", "window.", "window", "window.minimize",
                         "generate_plan", ""}) {
    EXPECT_FALSE(allowed_for_main(op)) << op;
  }
}

TEST(PermissionTableTest, OtherWindowsGetNoGrant) {
  for (const char* label : {"settings", "Main", "main ", "main2", ""}) {
    EXPECT_FALSE(access_allowed(kPermissionTable, "window.title", kPrivateOrigin, label)) << label;
  }
}

TEST(PermissionTableTest, OnlyThePrivateOriginIsLocal) {
  for (const char* origin : {"https://example.com", "http://localhost", "http://127.0.0.1:47381",
                             "vexo://localhost/", "vexo://localhost.example.com",
                             "VEXO://localhost", "vexo://other", "null", "file://", ""}) {
    EXPECT_FALSE(access_allowed(kPermissionTable, "opener.open_url", origin, "main")) << origin;
  }
}

TEST(PermissionTableTest, EveryGrantIsLocalToMainAndNamesACataloguedOperation) {
  for (const auto& grant : kPermissionTable) {
    EXPECT_TRUE(find_facility_op(grant.operation).has_value()) << grant.operation;
    EXPECT_EQ(grant.origin, OriginKind::kLocal) << grant.operation;
    EXPECT_EQ(grant.window_pattern, "main") << grant.operation;
  }
}

TEST(PermissionTableTest, RefusalNamesTheOperationAsCalled) {
  EXPECT_EQ(access_refused_message("window.set_title"),
            "Command window.set_title not allowed by ACL");
}

}  // namespace
}  // namespace vexo::shell
