// What the page sends is bounded before it is decoded: nesting while the call is parsed, the
// size of the call's text before it is parsed and again for its command, and the host answers
// the next call after each refusal.
#include "commands/call_text.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <vector>

#include "sql_host.h"

namespace {

// A db_query call whose one parameter is an array nested `depth` levels deep.
std::string deep_query(std::size_t depth) {
  return R"({"cmd":"db_query","args":{"sql":"SELECT ?","params":[)" + std::string(depth, '[') + std::string(depth, ']') +
         "]}}";
}

TEST(CallText, RefusesNestingNoCommandNeedsBeforeBuildingIt) {
  const std::string too_deep = "invalid args `params` for command `db_query`: nested deeper than 16 levels";
  struct Case {
    std::string text;
    std::string error;  // empty: read
  };
  const Case cases[] = {
      {deep_query(0), ""},
      {deep_query(13), ""},
      {deep_query(14), too_deep},
      {deep_query(1000), too_deep},
      {deep_query(20000), too_deep},
      {deep_query(100000), too_deep},
      {R"({"args":{"payload":)" + std::string(100000, '{') + R"(}, "cmd":"import_rows"})", "malformed command call"},
      {R"({"cmd":"import_rows","args":{"payload":{"transactions":[[1,2,[3]]]}}})", ""},
      {"[" + deep_query(3) + "]", "malformed command call"},
      {"not json", "malformed command call"},
  };
  for (const auto& c : cases) {
    auto call = read_call_text(c.text);
    EXPECT_EQ(call ? std::string() : call.error(), c.error) << c.text.substr(0, 80);
  }
}

TEST(CallText, RefusesATextOverTheLimitUnread) {
  const std::string text(kCallTextLimit + 1, ' ');
  EXPECT_EQ(read_call_text(text).error(),
            fmt::format("command call refused: {} bytes, over the limit of {} bytes", text.size(), kCallTextLimit));
}

// Each command takes a call text up to its own limit; the host answers the next call after a refusal.
TEST(CallText, EachCommandRefusesACallOverItsLimit) {
  SqlHost host;
  auto sized = [&](const char* command, nlohmann::json args, std::size_t size) {
    CallOutcome out;
    out.responder = std::make_shared<CapturingResponder>();
    out.handled = dispatch_command(host.ctx, InvokeMessage{command, std::move(args), nullptr, out.responder, size});
    return out;
  };
  const nlohmann::json query = {{"sql", "SELECT 1 AS one"}, {"params", nlohmann::json::array()}};
  struct Case {
    const char* command;
    std::size_t allowed;
  };
  const Case cases[] = {
      {"db_query", std::size_t{16} << 20}, {"db_batch", kCallTextLimit}, {"import_rows", kCallTextLimit},
      {"db_switch", std::size_t{64} << 10}, {"secret_get", std::size_t{64} << 10}, {"perf_log", std::size_t{1} << 20},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sized(c.command, query, c.allowed + 1).error(),
              fmt::format("command `{}` refused: its call is {} bytes, over the command's limit of {} bytes", c.command,
                          c.allowed + 1, c.allowed));
  }
  EXPECT_EQ(sized("db_query", query, std::size_t{16} << 20).value(), R"([{"one":1}])");
}

TEST(CallText, ADeepParameterIsAnsweredAndTheHostGoesOn) {
  SqlHost host;
  auto call = read_call_text(deep_query(100000));
  ASSERT_FALSE(call);
  auto next = read_call_text(deep_query(3));
  ASSERT_TRUE(next) << next.error();
  EXPECT_EQ(host.call("db_query", (*next)["args"]).value(), R"([{"?":"[[[]]]"}])");
}

// An error quotes a short piece of what the page gave, however long that was.
TEST(CallText, ErrorsQuoteAShortPieceOfAGivenText) {
  SqlHost host;
  const std::string path = "/" + std::string(100000, 'p');
  const std::string mode(100000, 'm');
  const std::vector<CallOutcome> calls = {
      host.call("qm_snapshot", {{"path", path}}),
      host.call("import_stage_file", {{"path", path}}),
      host.call("db_switch", {{"mode", mode}, {"path", (host.folder / "free.sorvik").string()}}),
      host.call("import_commit", {{"today", mode}}),
      host.query(mode),
  };
  for (const auto& call : calls) EXPECT_LT(call.error().size(), 300u) << call.error().substr(0, 300);
}

}  // namespace
