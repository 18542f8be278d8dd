// One owner for every kind of C library handle: a unique_ptr whose deleter is the library's own
// release function, named once in the type (Owned<CURL, curl_easy_cleanup>).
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

}  // namespace vexo
