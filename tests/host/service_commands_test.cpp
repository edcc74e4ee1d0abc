// The online services' commands through the dispatcher, against the loopback stand-in: the
// answer's form, argument errors that send nothing, tasks that leave the window thread free,
// and requests one at a time.
#include <gtest/gtest.h>

#include <memory>

#include "../services/service_standin.h"
#include "data_file_fixtures.h"
#include "sql_host.h"

using nlohmann::json;

namespace {

class ServiceCommands : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { standin_ = std::make_unique<ServiceStandIn>(); }
  static void TearDownTestSuite() { standin_.reset(); }

  ServiceCommands() { host_.states.services.https.trust_roots = standin_->ca_pem(); }

  // Sends a GET through the dispatcher as the page would. The outcome may still be pending:
  // answered() tells whether it has come, and value() waits for it.
  CallOutcome request(const std::string& path, json headers = json::object()) {
    return host_.call("https_request", {{"method", "GET"}, {"url", standin_->url(path)}, {"headers", std::move(headers)}});
  }

  static std::unique_ptr<ServiceStandIn> standin_;
  SqlHost host_;
};

std::unique_ptr<ServiceStandIn> ServiceCommands::standin_;

TEST_F(ServiceCommands, AnswersTheStatusThenTheBody) {
  auto answer = request("/status/404");
  EXPECT_TRUE(answer.handled);
  // A status outside 2xx is still an answer, not an error: the status and the body come back
  // together in one object.
  EXPECT_EQ(answer.value(), R"({"status":404,"body":"status 404 from the stand-in"})");

  auto latin1 = request("/latin1");
  // Bytes of the body that are not UTF-8 each come back as U+FFFD instead of failing the request.
  EXPECT_EQ(json::parse(latin1.value()).at("body"), "Caf\uFFFD cr\uFFFDme br\uFFFDl\uFFFDe");
}

TEST_F(ServiceCommands, ArgumentErrorsSendNothing) {
  const std::string url = standin_->url("/echo");
  struct Case {
    json args;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{{"method", "GET"}, {"url", url}},
       "invalid args `headers` for command `https_request`: missing field `headers`"},
      {{{"method", "GET"}, {"url", url}, {"headers", {{"Accept", 5}}}},
       "invalid args `headers` for command `https_request`: invalid type: integer `5`, expected a string"},
      {{{"method", "GET"}, {"url", url}, {"headers", json::array()}},
       "invalid args `headers` for command `https_request`: invalid type: sequence, expected a map"},
      {{{"method", 1}, {"url", url}, {"headers", json::object()}},
       "invalid args `method` for command `https_request`: invalid type: integer `1`, expected a string"},
  };
  const std::size_t before = standin_->requests().size();
  for (const auto& c : cases) EXPECT_EQ(host_.call("https_request", c.args).error(), c.error);
  // The length argument 5 is needed to put a NUL inside the URL; a plain literal would end at the
  // NUL and the URL would pass.
  EXPECT_EQ(host_.call("https_request", {{"method", "GET"}, {"url", url + std::string("\0tail", 5)}, {"headers", json::object()}})
                .error(),
            "URLs with control characters are not allowed");
  EXPECT_EQ(host_.call("secret_set", {{"key", "simplefin:/books"}}).error(),
            "invalid args `value` for command `secret_set`: missing field `value`");
  EXPECT_EQ(host_.call("secret_get", {{"key", 7}}).error(),
            "invalid args `key` for command `secret_get`: invalid type: integer `7`, expected a string");
  EXPECT_EQ(standin_->requests().size(), before);
}

TEST_F(ServiceCommands, ARequestHeldByTheServiceLeavesTheWindowThreadFree) {
  // The five-second request is left pending. The query then has to answer while it is still held,
  // which it could not do if https_request held the window thread.
  auto slow = request("/slow?seconds=5");
  auto rows = host_.query("SELECT 1 AS one");
  ASSERT_TRUE(rows.answered()) << "db_query runs on the window thread and answers before it returns";
  EXPECT_EQ(rows.value(), R"([{"one":1}])");
  EXPECT_FALSE(slow.answered());
  EXPECT_EQ(json::parse(slow.value()).at("body"), "slow answer");
}

// The keyring is unreachable here: a secret command answers at once, with the keyring's text.
TEST_F(ServiceCommands, ASecretLookUpDoesNotWaitForTheNetwork) {
  // Points the session bus at a socket that does not exist, so the keyring look-up fails at once
  // instead of reaching a real keyring.
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (host_.folder / "no-bus").string());
  const std::size_t before = standin_->requests().size();
  auto slow = request("/slow?seconds=10");
  ASSERT_EQ(standin_->requests_past(before), before + 1);
  auto secret = host_.call("secret_get", {{"key", "simplefin:" + (host_.folder / "books.sqlite3").string()}});
  // Had the look-up queued behind the ten-second request, the slow one would already be answered
  // once wait() returns.
  secret.responder->wait();
  EXPECT_FALSE(slow.answered()) << "the look-up waited for the request";
}

TEST_F(ServiceCommands, SecretsOfOtherDataFilesAreRefused) {
  const std::string refused = "Only the secrets of the open data file can be reached";
  const std::string open = (host_.folder / "books.sqlite3").string();
  // Each key misses the open file's own in a different way: another path, the open path with one
  // character more, another prefix, and no prefix at all.
  const std::vector<std::string> keys = {"simplefin:/home/user/Other.sorvik", "simplefin:" + open + "x", "other:" + open, open};
  // Reading, writing and clearing are refused alike, and the failing key is printed with each.
  for (const auto& key : keys) {
    EXPECT_EQ(host_.call("secret_get", {{"key", key}}).error(), refused) << key;
    EXPECT_EQ(host_.call("secret_set", {{"key", key}, {"value", "v"}}).error(), refused) << key;
    EXPECT_EQ(host_.call("secret_clear", {{"key", key}}).error(), refused) << key;
  }
}

TEST_F(ServiceCommands, RequestsRunOneAtATime) {
  const std::size_t before = standin_->requests().size();
  auto slow = request("/slow?seconds=2");
  // Once the stand-in has the slow request, that request holds the turn.
  ASSERT_EQ(standin_->requests_past(before), before + 1);
  // Sent while the first request is still held. If the two ran side by side, the body would report
  // one slow request held, not 0.
  auto quick = request("/status/200?held=1");
  // The stand-in says whether it still held the first as it answered the second: no clock decides.
  EXPECT_EQ(json::parse(quick.value()).at("body"), "status 200 from the stand-in; slow requests held: 0")
      << "the second request overtook the first";
  // The quick request only ran once the slow one was done, so the slow one is answered by now.
  EXPECT_TRUE(slow.answered());
}

}  // namespace
