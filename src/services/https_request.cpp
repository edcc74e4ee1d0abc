#include "services/https_request.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>

#include <fmt/format.h>

#include "base/ascii_case.h"
#include "base/utf8.h"
#include "services/request_url.h"
#include "services/time_limit_words.h"
#include "services/trust_roots.h"

namespace {

constexpr std::chrono::seconds kConnectLimit{30};
constexpr std::chrono::seconds kTotalLimit{120};
constexpr std::size_t kBodyLimit = 10 * 1024 * 1024;

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

CURL* new_handle() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  return curl_easy_init();
}

const std::string& user_agent() {
  static const std::string agent = fmt::format("Bramloft/{} libcurl/{}", BRAMLOFT_VERSION, curl_version_info(CURLVERSION_NOW)->version);
  return agent;
}

// What the callbacks learn during one exchange.
struct Exchange {
  CURL* handle = nullptr;
  std::size_t body_limit = 0;
  std::string body;
  bool head_done = false;  // a final (non-1xx) answer head has arrived
  bool over_limit = false;
};

std::size_t on_header(char* data, std::size_t, std::size_t size, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  const std::string_view line(data, size);
  if (line == "\r\n" || line == "\n") {
    long status = 0;
    curl_easy_getinfo(exchange.handle, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 200) exchange.head_done = true;
  }
  return size;
}

// The declared length is checked by the client before the body; this catches a body that runs
// past the cap without declaring its length.
std::size_t on_body(char* data, std::size_t, std::size_t size, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  if (exchange.body.size() + size > exchange.body_limit) {
    exchange.over_limit = true;
    return 0;
  }
  exchange.body.append(data, size);
  return size;
}

std::string_view failure_kind(CURLcode code, bool connected) {
  switch (code) {
    case CURLE_URL_MALFORMAT: return "Bad URL";
    // Once connected, the client says so of an answer that is no HTTP (it refuses HTTP/0.9).
    case CURLE_UNSUPPORTED_PROTOCOL: return connected ? "Bad Status" : "Bad URL";
    case CURLE_COULDNT_RESOLVE_HOST: return "Dns Failed";
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION: return "Connection Failed";
    case CURLE_OPERATION_TIMEDOUT: return connected ? "Network Error" : "Connection Failed";
    case CURLE_WEIRD_SERVER_REPLY: return "Bad Status";
    default: return "Network Error";
  }
}

// Where an exchange was when it failed.
enum class Phase { connect, answer, body };

// The client's words for a failure: its summary, then its detail when that says more. A time
// limit is said in our own words, with the limit that ran out: the connection's until the secure
// connection stands, then the whole exchange's; so is an answer that is not HTTP.
std::string client_detail(CURLcode code, const char* detail, const HttpsSettings& settings, Phase phase) {
  if (code == CURLE_OPERATION_TIMEDOUT) {
    if (phase == Phase::connect)
      return "no secure connection could be made within " + time_limit_words(std::min(settings.connect_limit, settings.total_limit));
    return fmt::format("the server did not {} within {}", phase == Phase::answer ? "answer" : "send its whole answer",
                       time_limit_words(settings.total_limit));
  }
  if (code == CURLE_UNSUPPORTED_PROTOCOL && phase != Phase::connect) return "the server's answer was not HTTP";
  std::string text = curl_easy_strerror(code);
  if (detail[0] != '\0' && text != detail) text += fmt::format(": {}", detail);
  return text;
}

// The client keeps at most CURL_MAX_HTTP_HEADER bytes of a header line, and a few hundred KB of a
// whole head; past either it stops with a text about memory or sizes that says nothing useful.
bool head_too_large(CURLcode code, const char* detail) {
  return code == CURLE_OUT_OF_MEMORY || std::string_view(detail).starts_with("Too large response headers");
}

bool starts_with_https(std::string_view url) {
  constexpr std::string_view kScheme = "https://";
  return url.size() >= kScheme.size() && equals_ascii_lower(url.substr(0, kScheme.size()), kScheme);
}

}  // namespace

HttpsSettings https_settings() {
  return {.trust_roots = compiled_trust_roots(), .connect_limit = kConnectLimit, .total_limit = kTotalLimit,
          .body_limit = kBodyLimit};
}

std::expected<HttpResponse, std::string> https_request(const HttpRequest& request, const HttpsSettings& settings) {
  if (!starts_with_https(request.url)) return std::unexpected("only https:// URLs are allowed");
  if (request.method != "GET" && request.method != "POST") return std::unexpected("unsupported method");
  // The client reads the URL up to its first NUL, and a line break would end a request line.
  if (std::ranges::any_of(request.url, [](unsigned char c) { return c < 0x20 || c == 0x7f; }))
    return std::unexpected("URLs with control characters are not allowed");
  // Credentials in the URL would become an Authorization header nobody asked for.
  if (has_user_info(request.url)) return std::unexpected("URLs with user information are not allowed");
  auto lines = request_header_lines(request.headers);
  if (!lines) return std::unexpected(lines.error());

  curl_slist* list = nullptr;
  for (const auto& line : *lines) {
    curl_slist* longer = curl_slist_append(list, line.c_str());
    if (longer == nullptr) {
      curl_slist_free_all(list);
      return std::unexpected("network error: out of memory");
    }
    list = longer;
  }
  std::unique_ptr<curl_slist, ListDeleter> header_list(list);

  std::unique_ptr<CURL, EasyDeleter> handle(new_handle());
  if (!handle) return std::unexpected("network error: the HTTPS client could not start");
  CURL* h = handle.get();
  Exchange exchange{.handle = h, .body_limit = settings.body_limit};
  char detail[CURL_ERROR_SIZE] = "";
  curl_blob roots{.data = const_cast<char*>(settings.trust_roots.data()), .len = settings.trust_roots.size(),
                  .flags = CURL_BLOB_COPY};

  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  // An empty proxy turns proxies off, the proxy variables included.
  curl_easy_setopt(h, CURLOPT_PROXY, "");
  curl_easy_setopt(h, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
  // Debian's libcurl also trusts every certificate in the system folder unless CAPATH is unset.
  curl_easy_setopt(h, CURLOPT_CAINFO, nullptr);
  curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
  curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &roots);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connect_limit.count()));
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.total_limit.count()));
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings.body_limit));
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_USERAGENT, user_agent().c_str());
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, header_list.get());
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, detail);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &exchange);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &exchange);
  if (request.method == "POST") {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, "");
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, 0L);
  }

  const CURLcode code = curl_easy_perform(h);
  const std::string url = describe_url(request.url).value_or("");
  if (exchange.over_limit || code == CURLE_FILESIZE_EXCEEDED)
    return std::unexpected(fmt::format("the answer from {} is larger than the limit of {} bytes", url, settings.body_limit));
  if (code != CURLE_OK && exchange.head_done)
    return std::unexpected(fmt::format("reading the answer from {} failed: {}", url, client_detail(code, detail, settings, Phase::body)));
  if (code != CURLE_OK) {
    curl_off_t connected_us = 0;
    curl_easy_getinfo(h, CURLINFO_APPCONNECT_TIME_T, &connected_us);
    const std::string where = url.empty() ? "" : url + ": ";
    if (connected_us > 0 && head_too_large(code, detail))
      return std::unexpected(fmt::format(
          "network error: {}Bad Header: the server answered with headers too large to accept (a header line may hold "
          "at most {} KB). The fault is the service's: try again later.",
          where, CURL_MAX_HTTP_HEADER / 1024));
    return std::unexpected(fmt::format("network error: {}{}: {}", where, failure_kind(code, connected_us > 0),
                                       client_detail(code, detail, settings, connected_us > 0 ? Phase::answer : Phase::connect)));
  }
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  return HttpResponse{.status = status, .body = lossy_utf8(exchange.body)};
}
