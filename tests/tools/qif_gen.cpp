/*
 * Builds QIF text with a requested number of transactions, spread evenly over twenty years.
 * Generator draws every choice from one 64-bit Mersenne Twister seeded from the options, so equal
 * options give equal text. run() first deals the transactions out among the five accounts, then
 * writes the account list, the category list and each account's block in turn. The body helpers
 * share common() for the date, amount, cleared flag and check number. With oddities set, it also
 * writes malformed and investment lines.
 */
#include "qif_gen.h"

#include <algorithm>
#include <array>
#include <random>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace {

struct GenAccount {
  std::string_view name;
  std::string_view qif_type;
};

constexpr std::array kAccounts = {GenAccount{"Checking", "Bank"}, GenAccount{"Savings", "Bank"},
                                  GenAccount{"Visa Card", "CCard"}, GenAccount{"Wallet", "Cash"},
                                  GenAccount{"House", "Oth A"}};

constexpr std::array<std::string_view, 16> kPayees = {
    "Whole Foods Market", "Shell Oil 5541", "AMZN Mktp US*2K3", "Joe's Caf\u00e9 #12", "City Water Dept",
    "Comcast",            "Netflix.com",    "Trader Joe's #552", "Employer Payroll",   "Starbucks Store 0042",
    "Home Depot 4410",    "Uber Trip",      "CVS/Pharmacy #8812", "Bäckerei Müller",   "Delta Air Lines",
    "Local Hardware"};

constexpr std::array<std::string_view, 12> kCategories = {
    "Food:Groceries", "Food:Dining", "Auto:Fuel", "Utilities:Water", "Utilities:Internet", "Entertainment",
    "Shopping",       "Health",      "Travel",    "Home:Repairs",    "Salary",             "Interest"};

constexpr std::size_t kDays = 20 * 365;

constexpr std::array<std::string_view, 4> kClasses = {"Trip", "Work", "Family", "Home"};

struct GenTxn {
  int day;  // days since 2015-01-01
  std::string body;
};

// Worked example: day 0 gives z = 735904, era 5, doe 5419, yoe 14, doy 306 and mp 10, so d = 1, m
// = 1 and y = 14 + 2000 + 1 = 2015, printed as 1/1/2015 without leading zeros.
std::string date_text(int day) {
  // Days since 2015-01-01 to month/day/year (civil-from-days, counted from 0000-03-01).
  constexpr int kDaysTo2015 = 16436 + 719468;
  int z = day + kDaysTo2015;
  int era = z / 146097;
  int doe = z - era * 146097;
  int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int mp = (5 * doy + 2) / 153;
  int d = doy - (153 * mp + 2) / 5 + 1;
  int m = mp < 10 ? mp + 3 : mp - 9;
  int y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  return fmt::format("{}/{}/{}", m, d, y);
}

// Sign and magnitude are written apart so the cents keep two digits: -5 gives "-0.05" and 123456
// gives "1234.56".
std::string money(std::int64_t cents) {
  return fmt::format("{}{}.{:02}", cents < 0 ? "-" : "", (cents < 0 ? -cents : cents) / 100,
                     (cents < 0 ? -cents : cents) % 100);
}

class Generator {
 public:
  explicit Generator(const QifGenOptions& o) : options_(o), rng_(o.seed) {}

  std::string run() {
    std::vector<std::vector<GenTxn>> per_account(kAccounts.size());
    std::size_t made = 0;
    while (made < options_.transactions) {
      // Twenty years of dates, however many transactions there are.
      int day = static_cast<int>(made * kDays / std::max<std::size_t>(options_.transactions, 1));
      // Account 0 takes 6 draws in 10 outright and a fifth of the rest, 68% in all.
      std::size_t a = pick(10) < 6 ? 0 : pick(kAccounts.size());
      // A transfer writes two rows, so it is drawn only while two places remain, and the count
      // lands exactly on options_.transactions.
      bool transfer = made + 2 <= options_.transactions && pick(20) == 0;
      if (transfer) {
        // Adding 1 to 4 before the modulo never lands back on a: a = 4 with pick 0 gives b = 0.
        std::size_t b = (a + 1 + pick(kAccounts.size() - 1)) % kAccounts.size();
        std::int64_t cents = static_cast<std::int64_t>(1000 + pick(200000));
        per_account[a].push_back({day, transfer_body(day, -cents, kAccounts[b].name)});
        per_account[b].push_back({day, transfer_body(day, cents, kAccounts[a].name)});
        made += 2;
      } else {
        per_account[a].push_back({day, pick(20) == 0 ? split_body(day) : plain_body(day)});
        ++made;
      }
    }
    std::string out;
    out.reserve(options_.transactions * 96);
    out += "!Option:AutoSwitch\n!Account\n";
    for (const auto& account : kAccounts) out += fmt::format("N{}\nT{}\n^\n", account.name, account.qif_type);
    out += "!Clear:AutoSwitch\n!Type:Cat\n";
    for (auto category : kCategories)
      out += fmt::format("N{}\n{}^\n", category, category == "Salary" || category == "Interest" ? "I\n" : "E\n");
    for (std::size_t a = 0; a < kAccounts.size(); ++a) {
      out += fmt::format("!Account\nN{}\nT{}\n^\n!Type:{}\n", kAccounts[a].name, kAccounts[a].qif_type,
                         kAccounts[a].qif_type);
      for (std::size_t i = 0; i < per_account[a].size(); ++i) {
        out += per_account[a][i].body;
        // When oddities are set, the 501st, 1498th and every 997th row after them in an account is
        // followed by one with month 13.
        if (options_.oddities && i % 997 == 500) out += "D13/45/2020\nT1.00\nPBad date\n^\n";
      }
    }
    if (options_.oddities)
      out += "!Account\nNBrokerage\nTInvst\n^\n!Type:Invst\nD1/2/2020\nNBuy\nYACME\nI10\nQ5\nT50\n^\n"
             "!Type:Prices\n\"ACME\",10.5,\"1/2/2020\"\n^\n";
    return out;
  }

 private:
  // Returns 0 to n - 1 inclusive; every caller passes an n of at least 1.
  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }

  std::string common(int day, std::int64_t cents) {
    std::string s = fmt::format("D{}\nT{}\n", date_text(day), money(cents));
    // Draws 1 and 2 write the QIF cleared and reconciled flags; draws 0 and 3 leave the row
    // without one.
    std::size_t cleared = pick(4);
    if (cleared == 1) s += "C*\n";
    if (cleared == 2) s += "CX\n";
    if (pick(8) == 0) s += fmt::format("N{}\n", 1000 + pick(9000));
    return s;
  }

  std::string plain_body(int day) {
    std::size_t payee = pick(kPayees.size());
    // Index 8 is "Employer Payroll": its rows are income of 1500.00 to 4499.99, and every other
    // payee's rows are expenses of 1.00 to 250.99.
    bool income = payee == 8;
    std::int64_t cents = income ? static_cast<std::int64_t>(150000 + pick(300000))
                                : -static_cast<std::int64_t>(100 + pick(25000));
    std::string s = common(day, cents);
    s += fmt::format("P{}\n", kPayees[payee]);
    if (pick(5) == 0) s += fmt::format("Mref {}\n", pick(100000));
    // Expenses draw only from the first ten categories, so Salary and Interest stay on income
    // rows.
    std::string_view category = income ? "Salary" : kCategories[pick(10)];
    if (pick(10) == 0)
      s += fmt::format("L{}/{}\n", category, kClasses[pick(kClasses.size())]);
    else
      s += fmt::format("L{}\n", category);
    return s + "^\n";
  }

  std::string transfer_body(int day, std::int64_t cents, std::string_view other) {
    return common(day, cents) + fmt::format("PTransfer\nL[{}]\n^\n", other);
  }

  std::string split_body(int day) {
    std::int64_t first = -static_cast<std::int64_t>(500 + pick(10000));
    std::int64_t second = -static_cast<std::int64_t>(500 + pick(10000));
    // The row's amount is the sum of its two split amounts: -12.00 and -30.50 give -42.50.
    std::string s = common(day, first + second);
    s += fmt::format("P{}\nLFood:Groceries\n", kPayees[pick(kPayees.size())]);
    s += fmt::format("SFood:Groceries\nEfood\n${}\n", money(first));
    s += fmt::format("S{}/{}\n${}\n", kCategories[6], kClasses[pick(kClasses.size())], money(second));
    return s + "^\n";
  }

  QifGenOptions options_;
  std::mt19937_64 rng_;
};

}  // namespace

std::string generate_qif(const QifGenOptions& options) { return Generator(options).run(); }
