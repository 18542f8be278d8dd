// The few libcurl functions the client calls, in one table resolved once. On Linux the library
// is loaded at run time by the network thread, so that its dependency tree (a second TLS stack
// among them) costs nothing before the page shows; on Windows it is linked in statically and the
// table only points at it.
#pragma once

#include <curl/curl.h>

namespace vexo {

// Each entry is named and typed as libcurl's own function: a call reads
// `curl.curl_easy_setopt(handle, option, value)`.
#define VEXO_CURL_FUNCTIONS(X) \
  X(curl_global_init)          \
  X(curl_easy_init)            \
  X(curl_easy_cleanup)         \
  X(curl_easy_setopt)          \
  X(curl_easy_getinfo)         \
  X(curl_slist_append)         \
  X(curl_slist_free_all)       \
  X(curl_multi_init)           \
  X(curl_multi_setopt)         \
  X(curl_multi_add_handle)     \
  X(curl_multi_remove_handle)  \
  X(curl_multi_perform)        \
  X(curl_multi_poll)           \
  X(curl_multi_wakeup)         \
  X(curl_multi_info_read)      \
  X(curl_url)                  \
  X(curl_url_cleanup)          \
  X(curl_url_set)              \
  X(curl_url_get)              \
  X(curl_free)                 \
  X(curl_getenv)               \
  X(curl_version_info)

struct CurlLibrary {
#define VEXO_CURL_ENTRY(name) decltype(&::name) name = nullptr;
  VEXO_CURL_FUNCTIONS(VEXO_CURL_ENTRY)
#undef VEXO_CURL_ENTRY
};

// The table, loaded by the first caller (the network thread, as it starts); null when the
// library or one of its functions cannot be found, which one line on standard error then names.
// No client can be made without it.
const CurlLibrary* curl_library();

// The table once curl_library() has given it (network::ensure_started() loads it before any
// handle exists).
inline const CurlLibrary& libcurl() {
  return *curl_library();
}

// Release functions for Owned<>: only ever called on handles the loaded library made.
inline void release_easy(CURL* handle) {
  curl_library()->curl_easy_cleanup(handle);
}
inline void release_header_list(curl_slist* list) {
  curl_library()->curl_slist_free_all(list);
}
inline void release_url(CURLU* url) {
  curl_library()->curl_url_cleanup(url);
}

}  // namespace vexo
