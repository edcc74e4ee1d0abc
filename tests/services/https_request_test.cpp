// The HTTPS client against the loopback stand-in: answers of every status, refusals that send
// nothing, the body cap, bodies that are not UTF-8, time limits, proxies and trust roots, and
// error texts that never carry a key or a token.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <nlohmann/json.hpp>

#include "service_standin.h"
#include "services/https_request.h"
#include "services/time_limit_words.h"

using namespace std::chrono_literals;
using nlohmann::json;

namespace {

constexpr std::size_t kTenMiB = 10 * 1024 * 1024;

class HttpsRequest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { standin_ = std::make_unique<ServiceStandIn>(); }
  static void TearDownTestSuite() { standin_.reset(); }

  // The program's settings, trusting the stand-in's CA instead of the compiled-in roots.
  static HttpsSettings trusting_standin() {
    HttpsSettings settings = https_settings();
    settings.trust_roots = standin_->ca_pem();
    return settings;
  }
  static std::expected<HttpResponse, std::string> get(const std::string& path, HeaderList headers = {}) {
    return https_request({"GET", standin_->url(path), std::move(headers)}, trusting_standin());
  }
  // What the stand-in has been asked since `before` of its log lines were written.
  static std::vector<std::string> requests_since(std::size_t before) {
    auto lines = standin_->requests();
    return {lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end()};
  }

  static std::unique_ptr<ServiceStandIn> standin_;
};

std::unique_ptr<ServiceStandIn> HttpsRequest::standin_;

// The headers the stand-in received, by name.
std::vector<std::string> received(const HttpResponse& echo, const std::string& name) {
  std::vector<std::string> values;
  const json request = json::parse(echo.body);
  for (const auto& header : request.at("headers"))
    if (header[0] == name) values.push_back(header[1]);
  return values;
}

// A loopback port where nothing listens.
int closed_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {htonl(INADDR_LOOPBACK)}, .sin_zero = {}};
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t size = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size);
  ::close(fd);
  return ntohs(addr.sin_port);
}

// Sets environment variables for one test and restores them after it.
class ScopedEnv {
 public:
  ScopedEnv(std::initializer_list<std::pair<const char*, std::string>> values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name);
      saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      ::setenv(name, value.c_str(), 1);
    }
  }
  ~ScopedEnv() {
    for (const auto& [name, old] : saved_) old ? ::setenv(name, old->c_str(), 1) : ::unsetenv(name);
  }

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(HttpsSettings, ProgramLimitsAreThirtySecondsToConnectAndTwoMinutesInAll) {
  const HttpsSettings settings = https_settings();
  EXPECT_EQ(settings.connect_limit, 30s);
  EXPECT_EQ(settings.total_limit, 120s);
  EXPECT_EQ(settings.body_limit, 10'485'760u);
  EXPECT_TRUE(settings.trust_roots.starts_with("-----BEGIN CERTIFICATE-----"));
}

TEST_F(HttpsRequest, AnswersEveryStatusWithItsBody) {
  struct Case {
    std::string url;
    long status;
    std::string body;
  };
  const std::vector<Case> cases = {
      {standin_->url("/status/200"), 200, "status 200 from the stand-in"},
      {standin_->url("/status/404"), 404, "status 404 from the stand-in"},
      {standin_->url("/status/500"), 500, "status 500 from the stand-in"},
      {"HTTPS://127.0.0.1:" + standin_->url("/status/201").substr(std::string("https://127.0.0.1:").size()), 201,
       "status 201 from the stand-in"},
      {standin_->url("/redirect"), 302, "moved to /echo"},
  };
  const std::size_t before = standin_->requests().size();
  for (const auto& c : cases) {
    auto answer = https_request({"GET", c.url, {}}, trusting_standin());
    ASSERT_TRUE(answer) << c.url << ": " << answer.error();
    EXPECT_EQ(answer->status, c.status) << c.url;
    EXPECT_EQ(answer->body, c.body) << c.url;
  }
  EXPECT_EQ(requests_since(before).back(), "GET /redirect") << "the redirect was followed";
}

TEST_F(HttpsRequest, SendsThePageHeadersAsGivenBesideItsOwn) {
  auto echo = https_request({"POST", standin_->url("/echo"), {{"Authorization", "Basic dXNlcjpwYXNz"}, {"X-Empty", ""}}},
                            trusting_standin());
  ASSERT_TRUE(echo) << echo.error();
  EXPECT_EQ(json::parse(echo->body).at("method"), "POST");
  EXPECT_EQ(received(*echo, "Authorization"), std::vector<std::string>{"Basic dXNlcjpwYXNz"});
  EXPECT_EQ(received(*echo, "X-Empty"), std::vector<std::string>{""});
  EXPECT_EQ(received(*echo, "Content-Length"), std::vector<std::string>{"0"});
  EXPECT_EQ(received(*echo, "Accept"), std::vector<std::string>{"*/*"});
  EXPECT_EQ(received(*echo, "Host"), std::vector<std::string>{standin_->origin().substr(8)});
  ASSERT_EQ(received(*echo, "User-Agent").size(), 1u);
  EXPECT_TRUE(received(*echo, "User-Agent")[0].starts_with("Bramloft/"));

  auto json_accept = get("/echo", {{"Accept", "application/json"}});
  ASSERT_TRUE(json_accept) << json_accept.error();
  EXPECT_EQ(received(*json_accept, "Accept"), std::vector<std::string>{"application/json"});
}

TEST_F(HttpsRequest, RefusesBeforeSendingAnything) {
  struct Case {
    std::string method, url;
    HeaderList headers;
    std::string error;
  };
  const std::string echo = standin_->url("/echo");
  const std::string port = std::to_string(standin_->silent_port());
  const std::vector<Case> cases = {
      {"GET", "http://127.0.0.1:" + port + "/echo", {}, "only https:// URLs are allowed"},
      {"GET", " " + echo, {}, "only https:// URLs are allowed"},
      {"GET", "https:/", {}, "only https:// URLs are allowed"},
      {"get", echo, {}, "unsupported method"},
      {"PUT", "http://127.0.0.1/", {}, "only https:// URLs are allowed"},
      {"PUT", echo, {}, "unsupported method"},
      {"GET", "https://user:secret-password@" + standin_->origin().substr(8) + "/echo", {},
       "URLs with user information are not allowed"},
      {"GET", "https://user@" + standin_->origin().substr(8) + "/echo", {}, "URLs with user information are not allowed"},
      {"GET", echo, {{"X Forwarded", "1"}}, R"(header name "X Forwarded" is not a valid token)"},
      {"GET", echo, {{"X-A\r\nX-B", "1"}}, R"(header name "X-A\r\nX-B" is not a valid token)"},
      {"GET", echo, {{"", "1"}}, R"(header name "" is not a valid token)"},
      {"GET", echo, {{"Authorization", "Basic c2VjcmV0\r\nX-Injected: 1"}}, "header Authorization has a line break or NUL in its value"},
      {"GET", echo, {{"X-Note", "a\nb"}}, "header X-Note has a line break or NUL in its value"},
      {"GET", echo, {{"X-Note", std::string("a\0b", 3)}}, "header X-Note has a line break or NUL in its value"},
      {"GET", echo, {{"Host", "evil.example"}}, "header Host is set by the HTTPS client itself"},
      {"POST", echo, {{"Content-Length", "0"}}, "header Content-Length is set by the HTTPS client itself"},
      {"POST", echo, {{"transfer-encoding", "chunked"}}, "header transfer-encoding is set by the HTTPS client itself"},
  };
  const std::size_t before = standin_->requests().size();
  for (const auto& c : cases) {
    auto answer = https_request({c.method, c.url, c.headers}, trusting_standin());
    ASSERT_FALSE(answer) << c.url;
    EXPECT_EQ(answer.error(), c.error) << c.method << " " << c.url;
  }
  EXPECT_EQ(requests_since(before), std::vector<std::string>{});
}

TEST_F(HttpsRequest, TakesBodiesUpToTenMebibytesWhetherDeclaredOrNot) {
  for (std::string framing : {"length", "close"}) {
    auto whole = get("/big?bytes=" + std::to_string(kTenMiB) + "&framing=" + framing);
    ASSERT_TRUE(whole) << framing << ": " << whole.error();
    EXPECT_EQ(whole->body.size(), kTenMiB) << framing;

    auto over = get("/big?bytes=" + std::to_string(kTenMiB + 1) + "&framing=" + framing);
    ASSERT_FALSE(over) << framing;
    EXPECT_EQ(over.error(), "the answer from " + standin_->origin() + " is larger than the limit of 10485760 bytes");
  }
}

// An answer whose head is too large for the client is the server's fault, and said so.
TEST_F(HttpsRequest, AHeadTooLargeIsNamedAsSuch) {
  auto fits = get("/big-header?bytes=60000");
  ASSERT_TRUE(fits) << fits.error();
  EXPECT_EQ(fits->body, "small body");
  auto over = get("/big-header?bytes=2097152");
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error(), "network error: " + standin_->origin() +
                              ": Bad Header: the server answered with headers too large to accept (a header line may "
                              "hold at most 100 KB). The fault is the service's: try again later.");
}

TEST_F(HttpsRequest, ReplacesBytesThatAreNotUtf8) {
  auto answer = get("/latin1");
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(answer->body, "Caf\uFFFD cr\uFFFDme br\uFFFDl\uFFFDe");
  EXPECT_NO_THROW(json(answer->body).dump());
}

TEST_F(HttpsRequest, TrustsOnlyTheCompiledInRootsWhateverTheEnvironmentSays) {
  TempFolder folder;
  const auto ca_file = folder / "ca.pem";
  std::ofstream(ca_file) << standin_->ca_pem();
  ScopedEnv env{{"SSL_CERT_FILE", ca_file.string()},
                {"SSL_CERT_DIR", folder.path().string()},
                {"CURL_CA_BUNDLE", ca_file.string()}};
  auto answer = https_request({"GET", standin_->url("/echo"), {}}, https_settings());
  ASSERT_FALSE(answer);
  EXPECT_TRUE(answer.error().starts_with("network error: " + standin_->origin() + ": Connection Failed: ")) << answer.error();
  EXPECT_NE(answer.error().find("certificate"), std::string::npos) << answer.error();
}

TEST_F(HttpsRequest, UsesNoProxyWhateverTheEnvironmentSays) {
  const std::string proxy = "http://127.0.0.1:" + std::to_string(standin_->silent_port());
  ScopedEnv env{{"ALL_PROXY", proxy},   {"all_proxy", proxy},  {"HTTPS_PROXY", proxy},
                {"https_proxy", proxy}, {"HTTP_PROXY", proxy}, {"http_proxy", proxy}};
  HttpsSettings settings = trusting_standin();
  settings.total_limit = 5s;  // a proxy that never answers would hold the request this long
  const std::size_t before = standin_->requests().size();
  auto answer = https_request({"GET", standin_->url("/status/200"), {}}, settings);
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(requests_since(before), std::vector<std::string>{"GET /status/200"});
}

TEST_F(HttpsRequest, TimeLimitsEndTheConnectionTheWaitForAnAnswerAndTheBody) {
  HttpsSettings settings = trusting_standin();
  settings.connect_limit = 1s;
  settings.total_limit = 2s;
  const std::string silent = "https://127.0.0.1:" + std::to_string(standin_->silent_port());

  // The silent port takes the connection but never shakes hands. Each text says which limit ran
  // out in words, not in the client's milliseconds.
  auto handshake = https_request({"GET", silent + "/echo", {}}, settings);
  ASSERT_FALSE(handshake);
  EXPECT_EQ(handshake.error(), "network error: " + silent + ": Connection Failed: no secure connection could be made within 1 second");

  auto answer = https_request({"GET", standin_->url("/slow?seconds=4"), {}}, settings);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "network error: " + standin_->origin() + ": Network Error: the server did not answer within 2 seconds");

  auto body = https_request({"GET", standin_->url("/slow?seconds=4&stall=body"), {}}, settings);
  ASSERT_FALSE(body);
  EXPECT_EQ(body.error(), "reading the answer from " + standin_->origin() + " failed: the server did not send its whole answer within 2 seconds");
}

// A server that answers something else than HTTP (another protocol on the port, a garbled status
// line) is said to have done so, not to have been given a bad address.
TEST_F(HttpsRequest, AnAnswerThatIsNotHttpIsSaidSo) {
  for (const std::string first : {"SSH-2.0-stand-in", "HTTP/1.1%20OK", "HTTP/1.1%20999999999999%20Big"}) {
    for (const std::string method : {"GET", "POST"}) {
      auto answer = https_request({method, standin_->url("/not-http?first=" + first), {}}, trusting_standin());
      ASSERT_FALSE(answer) << first;
      EXPECT_EQ(answer.error(), "network error: " + standin_->origin() + ": Bad Status: the server's answer was not HTTP") << method << " " << first;
    }
  }
}

TEST(TimeLimitWords, SayAWholeLimitInTheLargestUnitThatFits) {
  const std::vector<std::pair<std::chrono::milliseconds, std::string>> cases = {
      {120s, "2 minutes"}, {60s, "1 minute"}, {90s, "90 seconds"}, {30s, "30 seconds"}, {1s, "1 second"}, {1500ms, "1500 milliseconds"},
  };
  for (const auto& [limit, words] : cases) EXPECT_EQ(time_limit_words(limit), words) << limit.count();
}

TEST_F(HttpsRequest, ErrorTextsNameAUrlByItsSchemeHostAndPortOnly) {
  const std::string key = "AVKEY5ECRET42", token = "CLAIM7T0KEN9";
  HttpsSettings settings = trusting_standin();
  settings.connect_limit = 1s;
  settings.total_limit = 2s;
  settings.body_limit = 11;
  const std::string closed = "https://127.0.0.1:" + std::to_string(closed_port());
  const std::string silent = "https://127.0.0.1:" + std::to_string(standin_->silent_port());
  const std::string query = "?function=GLOBAL_QUOTE&symbol=AAPL&apikey=" + key;
  struct Case {
    std::string method, url, starts;
  };
  const std::vector<Case> cases = {
      {"POST", closed + "/simplefin/claim/" + token, "network error: " + closed + ": Connection Failed: "},
      {"POST", silent + "/simplefin/claim/" + token, "network error: " + silent + ": Connection Failed: "},
      {"GET", closed + "/query" + query, "network error: " + closed + ": Connection Failed: "},
      {"GET", standin_->url("/slow" + query + "&seconds=4"), "network error: " + standin_->origin() + ": Network Error: "},
      {"GET", standin_->url("/slow" + query + "&seconds=4&stall=body"), "reading the answer from " + standin_->origin() + " failed: "},
      {"GET", standin_->url("/big" + query + "&bytes=12"), "the answer from " + standin_->origin() + " is larger"},
      {"POST", "https://127.0.0.1:99999/simplefin/claim/" + token, "network error: Bad URL: "},
  };
  for (const auto& c : cases) {
    auto answer = https_request({c.method, c.url, {{"Authorization", "Basic " + token}}}, settings);
    ASSERT_FALSE(answer) << c.url;
    EXPECT_TRUE(answer.error().starts_with(c.starts)) << answer.error();
    for (const std::string& secret : {key, token, std::string("/simplefin"), std::string("/query")})
      EXPECT_EQ(answer.error().find(secret), std::string::npos) << answer.error();
  }
}

}  // namespace
