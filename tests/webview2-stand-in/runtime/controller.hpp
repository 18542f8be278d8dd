// ICoreWebView2Controller of the stand-in: the web view's place in the app's window. Bounds are
// the app's physical pixels; the page's viewport is their size at the window's scale.
#pragma once

#include "web_view.hpp"

namespace vexo::stand_in {

class Controller final : public ComObject<StubICoreWebView2Controller>, private UiBound {
 public:
  Controller(UiQueue* queue, HWND parent, ComPtr<WebView> view, std::shared_ptr<HelperLink> link)
      : UiBound(queue, view->lifetime()),
        parent_(parent),
        view_(std::move(view)),
        link_(std::move(link)) {}

  HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* visible) override;
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override;
  HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) override;
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override;
  HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override;
  HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* parent) override;
  HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND parent) override;
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override;
  HRESULT STDMETHODCALLTYPE Close() override;
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** view) override;

 private:
  ~Controller() override = default;
  void* interface_for(REFIID iid) override {
    return answer_for<ICoreWebView2Controller>(this, iid, {&IID_ICoreWebView2Controller});
  }
  void send_bounds() const;

  HWND parent_;
  ComPtr<WebView> view_;
  std::shared_ptr<HelperLink> link_;
  RECT bounds_{};
  bool visible_ = true;
};

}  // namespace vexo::stand_in
