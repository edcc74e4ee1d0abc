// One HTTPS exchange for the page's online services, on libcurl with fixed settings: only the
// compiled-in roots, no proxy (proxy variables are never read), no redirects, https only, a time
// limit for connecting and one for the whole exchange, and a cap on the body. A new client is
// made for every call and dropped after it, so calls share nothing.
//
// Blocking: a call can take up to the whole time limit, so callers run it off the window thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "services/request_headers.h"

struct HttpRequest {
  std::string method;  // "GET" or "POST"
  std::string url;
  HeaderList headers;
};

struct HttpResponse {
  long status = 0;
  std::string body;  // UTF-8; ill-formed bytes of the answer arrive as U+FFFD
};

struct HttpsSettings {
  std::string_view trust_roots;  // PEM text of the only roots trusted
  std::chrono::milliseconds connect_limit;
  std::chrono::milliseconds total_limit;  // from the start of the request to the body's end
  std::size_t body_limit;                 // bytes
};

// The program's settings: the compiled-in roots, 30 s to connect, 120 s in all, 10 MiB of body.
HttpsSettings https_settings();

// Sends the request: a GET without a body, a POST with an empty one. Any HTTP status is an
// answer. Errors, each a plain text naming a URL only by scheme, host and port:
// "only https:// URLs are allowed", "unsupported method", a refused URL holding a control character
// or user information, a refused header (nothing is sent in each case), "network error: …" when no answer head arrived, the size-limit
// text when the body is over the cap, and the read failure's text when the body breaks off.
std::expected<HttpResponse, std::string> https_request(const HttpRequest& request, const HttpsSettings& settings);
