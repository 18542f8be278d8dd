#include "shell/win/web_view/environment_options.hpp"

#include <gtest/gtest.h>

#include "shell/win/com/interfaces.hpp"
#include "shell/win/web_view/profile_folder.hpp"

namespace vexo::shell::win {
namespace {

std::wstring taken(HRESULT (ICoreWebView2EnvironmentOptions::*getter)(LPWSTR*),
                   ICoreWebView2EnvironmentOptions* options) {
  CoTaskText text;
  EXPECT_EQ((options->*getter)(put(text)), S_OK);
  return std::wstring(view_of(text));
}

TEST(EnvironmentOptions, CarryTheBrowserArgumentsAndTheSdksTarget) {
  const auto options = make_environment_options(environment_settings());
  EXPECT_EQ(taken(&ICoreWebView2EnvironmentOptions::get_AdditionalBrowserArguments, options.get()),
            L"--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection");
  EXPECT_EQ(
      taken(&ICoreWebView2EnvironmentOptions::get_TargetCompatibleBrowserVersion, options.get()),
      VEXO_WEBVIEW2_TARGET_VERSION);
  EXPECT_EQ(taken(&ICoreWebView2EnvironmentOptions::get_Language, options.get()), L"");
  BOOL single_sign_on = TRUE;
  EXPECT_EQ(options->get_AllowSingleSignOnUsingOSPrimaryAccount(&single_sign_on), S_OK);
  EXPECT_FALSE(single_sign_on);
}

TEST(EnvironmentOptions, SwitchBrowserExtensionsOff) {
  const auto options = make_environment_options(environment_settings());
  const auto extensions = query<ICoreWebView2EnvironmentOptions6>(options);
  ASSERT_TRUE(extensions);
  BOOL enabled = TRUE;
  EXPECT_EQ(extensions->get_AreBrowserExtensionsEnabled(&enabled), S_OK);
  EXPECT_FALSE(enabled);
  // Both interfaces are one object.
  const auto back = query<ICoreWebView2EnvironmentOptions>(extensions);
  EXPECT_EQ(back.get(), options.get());
}

TEST(EnvironmentOptions, LeaveOtherOptionsToTheRuntime) {
  const auto options = make_environment_options(environment_settings());
  EXPECT_FALSE(query<ICoreWebView2EnvironmentOptions2>(options));
  EXPECT_FALSE(query<ICoreWebView2EnvironmentOptions5>(options));
  EXPECT_EQ(options->get_Language(nullptr), E_POINTER);
}

TEST(EnvironmentOptions, HandStringsToTheRuntimeInMemoryItFrees) {
  const auto options = make_environment_options(environment_settings());
  ASSERT_EQ(options->put_AdditionalBrowserArguments(L"--x"), S_OK);
  LPWSTR raw = nullptr;
  ASSERT_EQ(options->get_AdditionalBrowserArguments(&raw), S_OK);
  EXPECT_STREQ(raw, L"--x");
  CoTaskMemFree(raw);  // the receiver's part; a heap mismatch would fail here
}

TEST(ProfileFolder, IsNamedByTheIdentifierInLocalAppData) {
  EXPECT_EQ(profile_folder_in(L"C:\\Users\\u\\AppData\\Local", "com.traskel.vexo"),
            L"C:\\Users\\u\\AppData\\Local\\com.traskel.vexo");
  EXPECT_EQ(profile_folder_in(L"C:\\Users\\u\\AppData\\Local\\", "com.traskel.vexo"),
            L"C:\\Users\\u\\AppData\\Local\\com.traskel.vexo");
  const auto here = profile_folder("com.traskel.vexo");
  ASSERT_TRUE(here);
  EXPECT_TRUE(here->ends_with(L"\\com.traskel.vexo"));
}

}  // namespace
}  // namespace vexo::shell::win
