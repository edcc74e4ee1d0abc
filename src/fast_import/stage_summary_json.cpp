/*
 * Turns a StageSummary into an ordered JSON object whose key order follows the code. Accounts,
 * left-out accounts and timed parts become arrays of objects or pairs. Timings pass through
 * finite_or_null, and optional values through optional_json.
 */
#include "fast_import/stage_summary_json.h"

#include "fast_import/finite_json.h"

using nlohmann::ordered_json;

namespace {

ordered_json stage_account_json(const StageAccount& account) {
  // existing_id goes through optional_json, so an account that would be created is shown the same
  // way as any absent value.
  return ordered_json{{"idx", account.idx},
                      {"name", account.name},
                      {"existing_id", optional_json(account.existing_id)},
                      {"ty", account.ty},
                      {"rows", account.rows}};
}

ordered_json left_out_json(const LeftOutAccount& account) {
  return ordered_json{{"name", account.name}, {"investment", account.investment}, {"rows", account.rows}};
}

}  // namespace

// Each part becomes a two-element array, [name, ms]. The better date order appears as its text,
// passed through optional_json. unread_dates is 0 when no better order was found.
ordered_json stage_summary_json(const StageSummary& s) {
  ordered_json accounts = ordered_json::array();
  for (const auto& account : s.accounts) accounts.push_back(stage_account_json(account));
  ordered_json left_out = ordered_json::array();
  for (const auto& account : s.left_out) left_out.push_back(left_out_json(account));
  ordered_json parts = ordered_json::array();
  for (const auto& [name, ms] : s.parts) parts.push_back(ordered_json::array({name, finite_or_null(ms)}));
  auto better_order = s.better_date_order.transform([](const BetterDateOrder& b) { return std::string(date_order_text(b.order)); });
  return ordered_json{{"total", s.total},
                      {"new", s.new_rows},
                      {"duplicate", s.duplicate},
                      {"possible", s.possible},
                      {"counterpart", s.counterpart},
                      {"accounts", std::move(accounts)},
                      {"warnings", s.warnings},
                      {"unsupported", s.unsupported},
                      {"rules_applied", s.rules_applied},
                      {"parse_ms", finite_or_null(s.parse_ms)},
                      {"stage_ms", finite_or_null(s.stage_ms)},
                      {"dedupe_ms", finite_or_null(s.dedupe_ms)},
                      {"parts", std::move(parts)},
                      {"better_date_order", optional_json(better_order)},
                      {"unread_dates", s.better_date_order ? s.better_date_order->unread : 0},
                      {"left_out", std::move(left_out)}};
}
