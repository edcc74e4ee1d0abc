#include "shell/own_page.h"

#include <glib.h>

#include <cstring>

std::string own_page_uri(std::string_view page) {
  return std::string(kPageScheme) + "://" + kPageHost + "/" + std::string(page);
}

bool is_own_page(const char* uri) {
  if (uri == nullptr) return false;
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  if (parsed == nullptr) return false;
  const char* host = g_uri_get_host(parsed);
  // An explicit port, or a user part, makes the address foreign.
  bool own = std::strcmp(g_uri_get_scheme(parsed), kPageScheme) == 0 && host != nullptr &&
             std::strcmp(host, kPageHost) == 0 && g_uri_get_userinfo(parsed) == nullptr && g_uri_get_port(parsed) == -1;
  g_uri_unref(parsed);
  return own;
}
