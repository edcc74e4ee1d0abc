/*
 * Parses a URL with libcurl's URL API and reads single parts from it. describe_url rebuilds
 * scheme, host and port, and has_user_info only asks whether a user or password part exists. Each
 * call parses afresh, and a URL that cannot be parsed gives nullopt or false.
 */
#include "services/request_url.h"

#include <curl/curl.h>

#include <memory>

namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using ParsedUrl = std::unique_ptr<CURLU, UrlDeleter>;

ParsedUrl parse(std::string_view text) {
  ParsedUrl url(curl_url());
  // curl_url_set needs a NUL-terminated string, hence the copy; a failed set drops the handle.
  if (!url || curl_url_set(url.get(), CURLUPART_URL, std::string(text).c_str(), 0) != CURLUE_OK) return nullptr;
  return url;
}

std::optional<std::string> part(const ParsedUrl& url, CURLUPart which) {
  char* value = nullptr;
  if (curl_url_get(url.get(), which, &value, 0) != CURLUE_OK) return std::nullopt;
  // curl_url_get allocates the text, so it is copied before curl_free releases it.
  std::string text(value);
  curl_free(value);
  return text;
}

}  // namespace

std::optional<std::string> describe_url(std::string_view text) {
  auto url = parse(text);
  if (!url) return std::nullopt;
  auto scheme = part(url, CURLUPART_SCHEME);
  auto host = part(url, CURLUPART_HOST);
  if (!scheme || !host) return std::nullopt;
  std::string description = *scheme + "://" + *host;
  // Without flags, curl_url_get fails for the port when the URL names none, so a default port is
  // left out.
  if (auto port = part(url, CURLUPART_PORT)) description += ":" + *port;
  return description;
}

bool has_user_info(std::string_view text) {
  auto url = parse(text);
  return url && (part(url, CURLUPART_USER) || part(url, CURLUPART_PASSWORD));
}
