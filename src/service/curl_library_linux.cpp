#include <dlfcn.h>

#include <cstdio>

#include "service/curl_library.hpp"

namespace vexo {
namespace {

// The library's ABI name: the one the package depends on.
constexpr const char* kLibraryName = "libcurl.so.4";

const CurlLibrary* load() {
  static CurlLibrary library;
  // Kept for the whole process, as a linked library is.
  void* handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  bool complete = handle != nullptr;
#define VEXO_CURL_RESOLVE(name)                                               \
  if (complete) {                                                             \
    library.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)); \
    complete = library.name != nullptr;                                       \
  }
  VEXO_CURL_FUNCTIONS(VEXO_CURL_RESOLVE)
#undef VEXO_CURL_RESOLVE
  if (!complete) {
    const char* reason = dlerror();
    std::fprintf(stderr, "cannot load %s, so no call can reach the service: %s\n", kLibraryName,
                 reason != nullptr ? reason : "unknown reason");
    std::fflush(stderr);
    return nullptr;
  }
  return &library;
}

}  // namespace

const CurlLibrary* curl_library() {
  static const CurlLibrary* const library = load();
  return library;
}

}  // namespace vexo
