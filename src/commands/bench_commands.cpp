// The benchmark switches and the performance log: environment variables carried to the
// page, and the two commands that print what the page measured. The page's benchmarks write
// into the open data file, so they are offered only while it is the file SORVIK_DB names: a
// user's books opened from the recent list are never measured.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "base/env.h"
#include "base/utf8.h"
#include "commands/args.h"
#include "commands/command_bodies.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Larger files reach the page as their path only; it then imports them through the host.
constexpr std::uintmax_t kBenchInputMaxBytes = 2'000'000;

json optional_text(const std::optional<std::string>& v) { return v ? json(*v) : json(nullptr); }

bool benchmark_file_open(HostContext& ctx) {
  auto named = env_text("SORVIK_DB");
  if (!named) return false;
  // After a failed open the scratch file stands in for the named one.
  if (ctx.states.fail.record.lock()->has_value()) return false;
  const fs::path open = *ctx.states.db.current_path.lock();
  std::error_code ec;
  return open == fs::path(*named) || fs::equivalent(open, *named, ec);
}

}  // namespace

namespace command_bodies {

CommandResult bench_input(HostContext& ctx, const InvokeMessage&) {
  auto path = env_text("SORVIK_BENCH");
  if (!path || !benchmark_file_open(ctx)) return null_answer();
  auto path_only = [&] { return json_answer(json::array({*path, ""})); };
  if (path->ends_with(".quicken")) return path_only();
  std::error_code ec;
  if (fs::is_directory(*path, ec)) return path_only();
  auto size = fs::file_size(*path, ec);
  if (!ec && size > kBenchInputMaxBytes) return path_only();
  std::ifstream in(*path, std::ios::binary);
  if (!in) return null_answer();
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad() || !is_valid_utf8(text)) return null_answer();
  return json_answer(json::array({*path, text}));
}

CommandResult bench_mode(HostContext& ctx, const InvokeMessage&) {
  if (!benchmark_file_open(ctx)) return null_answer();
  return json_answer(optional_text(env_text("SORVIK_BENCH_MODE")));
}

CommandResult soak_count(HostContext& ctx, const InvokeMessage&) {
  auto value = env_text("SORVIK_UI_SOAK");
  // Only a soak run has someone reading standard error; an ordinary start stays quiet.
  if (value) std::cerr << "soak_count env=Some(" << json(*value).dump() << ")" << std::endl;
  if (!benchmark_file_open(ctx)) return null_answer();
  return json_answer(optional_text(value));
}

CommandResult bench_report(HostContext& ctx, const InvokeMessage& msg) {
  auto report = required_arg<std::string>(msg, "report");
  if (!report) return std::unexpected(report.error());
  std::cout << *report << "\n" << std::flush;
  ctx.platform.exit_app(0);
  return null_answer();
}

CommandResult perf_log(HostContext&, const InvokeMessage& msg) {
  auto line = required_arg<std::string>(msg, "line");
  if (!line) return std::unexpected(line.error());
  std::cout << "PERF " << *line << "\n" << std::flush;
  if (auto file = env_text("SORVIK_PERF_LOG")) {
    std::ofstream out(*file, std::ios::app | std::ios::binary);
    if (out) out << *line << '\n';
  }
  return null_answer();
}

}  // namespace command_bodies
