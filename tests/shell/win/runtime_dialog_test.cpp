#include "shell/win/window/runtime_dialog.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/win/setup_failure.hpp"

namespace vexo::shell::win {
namespace {

TEST(RuntimeDialog, IsAnErrorWithOneOkButtonAndLinks) {
  const LinkOpener opener = [](std::wstring_view) {};
  const TASKDIALOGCONFIG config = runtime_dialog_config(opener);
  EXPECT_EQ(config.cbSize, sizeof(TASKDIALOGCONFIG));
  EXPECT_STREQ(config.pszWindowTitle, L"Error");
  EXPECT_EQ(config.pszMainIcon, TD_ERROR_ICON);
  EXPECT_EQ(config.dwCommonButtons, TDCBF_OK_BUTTON);
  EXPECT_EQ(config.cButtons, 0u);
  EXPECT_EQ(config.dwFlags, TDF_ENABLE_HYPERLINKS | TDF_ALLOW_DIALOG_CANCELLATION);
  EXPECT_EQ(config.hwndParent, nullptr);
  ASSERT_NE(config.pfCallback, nullptr);
}

TEST(RuntimeDialog, SaysWhatIsMissingWhereToGetItAndWhy) {
  const std::wstring content = kRuntimeDialogContent;
  const std::wstring link(kRuntimeDownloadLink);
  EXPECT_NE(content.find(L"WebView2 Runtime"), std::wstring::npos);
  EXPECT_NE(content.find(L"could not be found"), std::wstring::npos);
  EXPECT_NE(content.find(L"installed"), std::wstring::npos);
  EXPECT_NE(content.find(L"download"), std::wstring::npos);
  EXPECT_NE(content.find(L"<a href=\"" + link + L"\">" + link + L"</a>"), std::wstring::npos);
  EXPECT_NE(content.find(L"another user account"), std::wstring::npos);
  EXPECT_NE(content.find(L"not available for this one"), std::wstring::npos);
  EXPECT_TRUE(link.starts_with(L"https://developer.microsoft.com/"));
  // It names the program, and says it first in Chinese, then in English for the firm's IT,
  // with the link in both.
  EXPECT_TRUE(content.starts_with(L"找不到 WebView2 运行时，Kelvaro 无法启动。"));
  const size_t english =
      content.find(L"Kelvaro cannot start: the WebView2 Runtime could not be found.");
  ASSERT_NE(english, std::wstring::npos);
  EXPECT_NE(content.find(L"其他用户帐户"), std::wstring::npos);
  EXPECT_LT(content.find(L"其他用户帐户"), english);
  EXPECT_LT(content.find(link), english);
  EXPECT_NE(content.find(link, english), std::wstring::npos);

  const std::wstring plain = runtime_dialog_plain_text();
  EXPECT_EQ(plain.find(L'<'), std::wstring::npos);
  EXPECT_NE(plain.find(link), std::wstring::npos);
}

struct Notification {
  UINT code;
  std::wstring href;
  bool opens;
};

class RuntimeDialogLink : public ::testing::TestWithParam<Notification> {};

TEST_P(RuntimeDialogLink, OpensOnlyTheDownloadPageAndStaysOpen) {
  std::vector<std::wstring> opened;
  const LinkOpener opener = [&opened](std::wstring_view address) { opened.emplace_back(address); };
  const TASKDIALOGCONFIG config = runtime_dialog_config(opener);
  const HRESULT result =
      config.pfCallback(nullptr, GetParam().code, 0,
                        reinterpret_cast<LPARAM>(GetParam().href.c_str()), config.lpCallbackData);
  // S_OK keeps the dialog open after a link click.
  EXPECT_EQ(result, S_OK);
  if (GetParam().opens) {
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front(), kRuntimeDownloadLink);
  } else {
    EXPECT_TRUE(opened.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Notifications, RuntimeDialogLink,
    ::testing::Values(Notification{TDN_HYPERLINK_CLICKED, std::wstring(kRuntimeDownloadLink), true},
                      Notification{TDN_HYPERLINK_CLICKED, L"file:///C:/Windows/notepad.exe", false},
                      Notification{TDN_HYPERLINK_CLICKED, std::wstring(kRuntimeDownloadLink) + L"x",
                                   false},
                      Notification{TDN_BUTTON_CLICKED, std::wstring(kRuntimeDownloadLink), false},
                      Notification{TDN_CREATED, L"", false}),
    [](const auto& test) { return std::to_string(test.index); });

struct ErrorCase {
  HRESULT result;
  bool runtime_missing;
  std::string message;
};

class SetupErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(SetupErrors, NameTheFailureAfterTheFixedText) {
  const SetupFailure failure = webview_error(GetParam().result, "the web view's environment");
  EXPECT_EQ(failure.runtime_missing, GetParam().runtime_missing);
  EXPECT_EQ(setup_failure_message(failure.error), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Results, SetupErrors,
    ::testing::Values(
        ErrorCase{HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), true,
                  "Failed to setup app: the WebView2 Runtime was not found (0x80070002)"},
        ErrorCase{HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), true,
                  "Failed to setup app: the WebView2 Runtime was not found (0x80070003)"},
        ErrorCase{HRESULT_FROM_WIN32(ERROR_PRODUCT_UNINSTALLED), true,
                  "Failed to setup app: the WebView2 Runtime was not found (0x8007064E)"},
        ErrorCase{E_ACCESSDENIED, false,
                  "Failed to setup app: the web view's environment could not be created "
                  "(0x80070005)"},
        ErrorCase{HRESULT_FROM_WIN32(ERROR_INVALID_STATE), false,
                  "Failed to setup app: the web view's environment could not be created "
                  "(0x8007139F)"},
        ErrorCase{E_FAIL, false,
                  "Failed to setup app: the web view's environment could not be created "
                  "(0x80004005)"}),
    [](const auto& test) { return std::to_string(test.index); });

TEST(SetupErrors, AMissingLoaderIsAMissingRuntime) {
  const SetupFailure failure = loader_error(ERROR_MOD_NOT_FOUND);
  EXPECT_TRUE(failure.runtime_missing);
  EXPECT_EQ(setup_failure_message(failure.error),
            "Failed to setup app: the WebView2 loader could not be loaded (error 126)");
}

}  // namespace
}  // namespace vexo::shell::win
