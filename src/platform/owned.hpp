// One owner for every single-owner handle a library or system hands out: a unique_ptr whose
// deleter is the library's own release function, named once in the type
// (Owned<CURL, curl_easy_cleanup>, Owned<HINSTANCE__, FreeLibrary>).
#pragma once

#include <memory>

namespace vexo {

template <auto Release>
struct ReleaseWith {
  template <class T>
  void operator()(T* handle) const noexcept {
    Release(handle);  // never called with null: unique_ptr skips it
  }
};

template <class T, auto Release>
using Owned = std::unique_ptr<T, ReleaseWith<Release>>;

// For a function that hands out a new handle through T** (a system's getter): put(owner) lets go
// of what it held and takes what the function wrote once the call is over.
template <class T, auto Release>
class OwnedOut {
 public:
  explicit OwnedOut(Owned<T, Release>& owner) : owner_(owner) {}
  OwnedOut(const OwnedOut&) = delete;
  OwnedOut& operator=(const OwnedOut&) = delete;
  ~OwnedOut() { owner_.reset(written_); }
  operator T**() { return &written_; }

 private:
  Owned<T, Release>& owner_;
  T* written_ = nullptr;
};

template <class T, auto Release>
OwnedOut<T, Release> put(Owned<T, Release>& owner) {
  owner.reset();
  return OwnedOut<T, Release>(owner);
}

}  // namespace vexo
