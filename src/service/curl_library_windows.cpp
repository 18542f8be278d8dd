#include "service/curl_library.hpp"

namespace vexo {

// Linked in statically: nothing to load.
const CurlLibrary* curl_library() {
  static const CurlLibrary library{
#define VEXO_CURL_ADDRESS(name) .name = &::name,
      VEXO_CURL_FUNCTIONS(VEXO_CURL_ADDRESS)
#undef VEXO_CURL_ADDRESS
  };
  return &library;
}

}  // namespace vexo
