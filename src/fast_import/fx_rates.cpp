/*
 * Loads the base currency and every exchange rate from the database once, then converts minor-unit
 * amounts between currencies with them. read groups the rates by currency in ascending date-text
 * order, which the binary search in rate relies on. convert combines the rates of both currencies
 * with the difference in their minor digits.
 */
#include "fast_import/fx_rates.h"

#include <algorithm>
#include <cmath>

#include "base/statement.h"
#include "fast_import/commit_amounts.h"

namespace {

constexpr std::string_view kDefaultBase = "USD";

}  // namespace

std::expected<FxRates, std::string> FxRates::read(sqlite3* db) {
  FxRates fx;
  auto base = query_text(db, "SELECT value FROM meta WHERE key = 'base_currency'");
  if (!base) return std::unexpected(base.error());
  fx.base_ = base->value_or("");
  // An absent or empty meta value falls back to USD.
  if (fx.base_.empty()) fx.base_ = kDefaultBase;
  auto stmt = prepare_statement(db, "SELECT currency, date, rate FROM fx_rates ORDER BY currency, date");
  if (!stmt) return std::unexpected(stmt.error());
  int rc;
  while ((rc = sqlite3_step(stmt->get())) == SQLITE_ROW)
    fx.rates_[column_text(stmt->get(), 0)].emplace_back(column_text(stmt->get(), 1), sqlite3_column_double(stmt->get(), 2));
  if (rc != SQLITE_DONE) return std::unexpected(sqlite_error(db));
  return fx;
}

double FxRates::rate(std::string_view currency, PackedDate date) const {
  if (currency.empty() || currency == base_) return 1;
  auto it = rates_.find(std::string(currency));
  if (it == rates_.end()) return 1;
  const auto& rates = it->second;
  std::string day = date_text(date);
  // upper_bound finds the first entry dated after the day, so the entry before it is the newest on
  // or before that day; when every entry is later, the oldest is used.
  auto after = std::upper_bound(rates.begin(), rates.end(), day, [](const std::string& d, const auto& r) { return d < r.first; });
  return after == rates.begin() ? rates.front().second : std::prev(after)->second;
}

std::int64_t FxRates::convert(std::int64_t minor, std::string_view from, std::string_view to, PackedDate date) const {
  if (from == to) return minor;
  double shift = std::pow(10.0, currency_digits(to) - currency_digits(from));
  // Example: 1234 minor units of a 2-digit currency at rate 1.5, converted into a 0-digit currency
  // at rate 1, give 1234 × 1.5 × 0.01 / 1 = 18.51, which rounds to 19.
  return round_half_up(static_cast<double>(minor) * rate(from, date) * shift / rate(to, date));
}
