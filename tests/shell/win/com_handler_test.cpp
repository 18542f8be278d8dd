#include "shell/win/com/handler.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "shell/win/com/webview2.hpp"

namespace vexo::shell::win {
namespace {

TEST(ComHandler, CallsItsFunctionWithInvokesArguments) {
  HRESULT seen = S_OK;
  ICoreWebView2Environment* seen_environment = reinterpret_cast<ICoreWebView2Environment*>(1);
  const auto handler = make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
      [&](HRESULT result, ICoreWebView2Environment* environment) {
        seen = result;
        seen_environment = environment;
        return S_FALSE;
      });
  EXPECT_EQ(handler->Invoke(E_ABORT, nullptr), S_FALSE);
  EXPECT_EQ(seen, E_ABORT);
  EXPECT_EQ(seen_environment, nullptr);
}

TEST(ComHandler, AnswersForItsInterfaceAndIUnknownOnly) {
  const auto handler = make_handler<ICoreWebView2NavigationStartingEventHandler>(
      [](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*) { return S_OK; });
  EXPECT_TRUE(query<IUnknown>(handler));
  EXPECT_TRUE(query<ICoreWebView2NavigationStartingEventHandler>(handler));
  EXPECT_FALSE(query<ICoreWebView2NewWindowRequestedEventHandler>(handler));
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(handler->QueryInterface(IID_ICoreWebView2Settings, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
}

TEST(ComHandler, LivesAsLongAsItsLastReference) {
  auto alive = std::make_shared<int>(0);
  const std::weak_ptr<int> watch = alive;
  auto handler = make_handler<ICoreWebView2NewWindowRequestedEventHandler>(
      [alive](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs*) { return S_OK; });
  alive.reset();
  auto kept_by_view = handler;  // what the web view does when a handler is added
  handler.reset();
  EXPECT_FALSE(watch.expired());
  kept_by_view.reset();
  EXPECT_TRUE(watch.expired());
}

TEST(ComHandler, NeverLetsAnExceptionIntoTheWebView) {
  const auto handler = make_handler<ICoreWebView2WebMessageReceivedEventHandler>(
      [](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs*) -> HRESULT {
        throw std::runtime_error("out of luck");
      });
  EXPECT_EQ(handler->Invoke(nullptr, nullptr), E_FAIL);
}

}  // namespace
}  // namespace vexo::shell::win
