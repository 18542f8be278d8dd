#include "shell/url_scope.hpp"

#include <glib.h>

#include <algorithm>
#include <memory>

#include "commands/echoed_text.hpp"
#include "shell/bridge_limits.hpp"
#include "shell/glob.hpp"

namespace vexo::shell {
namespace {

struct UriUnref {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};
struct HashTableUnref {
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct CharsFree {
  void operator()(char* text) const { g_free(text); }
};

// U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069: they reorder what the user reads.
bool is_bidi_control(gunichar c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

// Valid UTF-8 without a character that hides or disguises part of the address.
bool has_plain_characters(std::string_view text) {
  if (!g_utf8_validate_len(text.data(), static_cast<gsize>(text.size()), nullptr)) {
    return false;
  }
  for (const char* at = text.data(); at < text.data() + text.size(); at = g_utf8_next_char(at)) {
    const gunichar c = g_utf8_get_char(at);
    if (g_unichar_iscntrl(c) || g_unichar_isspace(c) || is_bidi_control(c)) {
      return false;
    }
  }
  return true;
}

// A DNS name (already in its ASCII form: the parser converts international names) or an IP
// address; anything else a browser might read differently from the parser.
bool is_plain_host(const char* host) {
  if (host == nullptr || *host == '\0') {
    return false;
  }
  if (g_hostname_is_ip_address(host)) {
    return true;
  }
  const std::string_view name(host);
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return g_ascii_isalnum(c) || c == '-' || c == '.' || c == '_'; });
}

bool is_web_address_openable(GUri* uri) {
  return g_uri_get_userinfo(uri) == nullptr && is_plain_host(g_uri_get_host(uri));
}

// Other fields (attach above all) let a mail program pick up local files or set headers.
bool is_mail_address_openable(GUri* uri) {
  const char* query = g_uri_get_query(uri);
  if (query == nullptr) {
    return true;
  }
  const std::unique_ptr<GHashTable, HashTableUnref> fields(
      g_uri_parse_params(query, -1, "&", G_URI_PARAMS_NONE, nullptr));
  if (!fields) {
    return false;
  }
  GHashTableIter each;
  gpointer name = nullptr;
  g_hash_table_iter_init(&each, fields.get());
  while (g_hash_table_iter_next(&each, &name, nullptr)) {
    const char* field = static_cast<const char*>(name);
    const bool usual =
        g_ascii_strcasecmp(field, "to") == 0 || g_ascii_strcasecmp(field, "cc") == 0 ||
        g_ascii_strcasecmp(field, "bcc") == 0 || g_ascii_strcasecmp(field, "subject") == 0 ||
        g_ascii_strcasecmp(field, "body") == 0;
    if (!usual) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool url_in_opener_scope(std::string_view url) {
  return std::any_of(kOpenerAllowedUrls.begin(), kOpenerAllowedUrls.end(),
                     [url](std::string_view pattern) { return glob_matches(pattern, url); });
}

std::optional<std::string> openable_url(std::string_view url) {
  if (url.size() > kMaxUrlBytes || !has_plain_characters(url) || !url_in_opener_scope(url)) {
    return std::nullopt;
  }
  // Plain characters include no NUL, so the text is a whole C string. Percent escapes are kept
  // as written: decoding them could change what the address means.
  const std::string text(url);
  const std::unique_ptr<GUri, UriUnref> uri(
      g_uri_parse(text.c_str(), G_URI_FLAGS_ENCODED, nullptr));
  if (!uri) {
    return std::nullopt;
  }
  const std::string_view scheme(g_uri_get_scheme(uri.get()));
  const bool openable = scheme == "http" || scheme == "https" ? is_web_address_openable(uri.get())
                        : scheme == "mailto"                  ? is_mail_address_openable(uri.get())
                                                              : true;
  if (!openable) {
    return std::nullopt;
  }
  const std::unique_ptr<char, CharsFree> written(g_uri_to_string(uri.get()));
  if (!written || !url_in_opener_scope(written.get())) {
    return std::nullopt;
  }
  return std::string(written.get());
}

std::string url_refused_message(std::string_view url) {
  return "Not allowed to open url " + echoed(url);
}

}  // namespace vexo::shell
