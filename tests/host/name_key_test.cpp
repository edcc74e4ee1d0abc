#include <gtest/gtest.h>

#include <string>

#include "base/name_index.h"
#include "base/name_key.h"
#include "sql_host.h"

namespace {

struct Pair {
  const char* a;
  const char* b;
  bool same;
};

// Names in other capitals, in either Unicode form, are one name in every script, Turkish capitals
// too; so are names whose spaces are other spaces or that hold zero-width characters. Other letters
// (accents, a cedilla) stay other names, as a zero-width joiner keeps a name apart. The page's table
// (ui/src/core/nameKey.test.ts) holds the same cases.
constexpr Pair kPairs[] = {
    {"MÜLLER GMBH", "Müller GmbH", true},
    {"STRASSE", "Straße", true},
    {"GROẞ", "groß", true},
    {"Müller", "Muller", false},
    {"ÉPARGNE", "épargne", true},
    {"ÉCOLE PRIMAIRE", "École primaire", true},
    {"Ecole", "École", false},
    {"ОПЛАТА УСЛУГ", "Оплата услуг", true},
    {"ЁЛКА", "ёлка", true},
    {"Елка", "Ёлка", false},
    {"ΣΟΦΊΑ", "σοφία", true},
    {"ΔΕΗ ΛΟΓΑΡΙΑΣΜΌΣ", "ΔΕΗ λογαριασμός", true},
    {"ΟΔΟΣ", "οδοσ", true},
    {"İSTANBUL KEBAP", "İstanbul Kebap", true},
    {"ISTANBUL", "İstanbul", true},
    {"istanbul", "İstanbul", true},
    {"KIRMIZI", "kırmızı", true},
    {"KIRTASİYE", "Kırtasiye", true},
    {"IŞIK MARKET", "Işık Market", true},
    {"DİYARBAKIR KEBAP", "Diyarbakır Kebap", true},
    {"Işık", "Isik", false},
    {"Girokonto Su\u0308d", "GIROKONTO SÜD", true},
    {"Caf\u0065\u0301", "CAFÉ", true},
    {"I\u0307stanbul", "İSTANBUL", true},
    {"Müller\u00a0GmbH", "MÜLLER GMBH", true},
    {"Café\u202fBar", "CAFÉ BAR", true},
    {"Tokyo\u3000Gas", "TOKYO GAS", true},
    {"Re\u200bnt", "Rent", true},
    {"\ufeffMiete\u2060", "MIETE", true},
    {"Kontoführung", "Konto\u00adführung", true},
    {"Rent\u200d", "Rent", false},
};

TEST(NameKey, OneKeyForEveryFormAndCaseOfANameInEveryScript) {
  for (const Pair& p : kPairs) EXPECT_EQ(name_key(p.a) == name_key(p.b), p.same) << p.a << " / " << p.b;
}

TEST(NameKey, KeysAndStoredNamesAreComposed) {
  EXPECT_EQ(name_key("Girokonto Su\u0308d"), "girokonto süd");
  EXPECT_EQ(name_key("ΔΕΗ ΛΟΓΑΡΙΑΣΜΌΣ"), "δεη λογαριασμόσ");
  EXPECT_EQ(name_key("Payee7 RENT"), "payee7 rent");
  EXPECT_EQ(name_key("DİYARBAKIR\u00a0KEBAP"), "diyarbakir kebap");
  EXPECT_EQ(nfc_text("Girokonto Su\u0308d"), "Girokonto Süd");
  EXPECT_EQ(nfc_text("MÜLLER"), "MÜLLER");
}

struct Twins {
  const char* first;
  const char* second;
  const char* other;
};

// Two names of one key, stored in this order as an earlier build made them: the spelling of either
// (in either Unicode form) finds it, any other the first. The page's table
// (ui/src/core/nameKey.test.ts) holds the same cases.
constexpr Twins kTwins[] = {
    {"Épargne", "épargne", "ÉPARGNE"},
    {"Müller GmbH", "MÜller GmbH", "MÜLLER GMBH"},
    {"Kirtasiye", "Kırtasiye", "KIRTASİYE"},
    {"Miete Büro", "Miete\u00a0Büro", "MIETE BÜRO"},
};

TEST(NameIndex, FindsEachOfTwoNamesOfOneKeyByItsSpellingAndAnyOtherAsTheFirst) {
  for (const Twins& t : kTwins) {
    NameIndex<int> names;
    names.add("Girokonto", 0);
    names.add(t.first, 1);
    names.add(t.second, 2);
    auto found = [&](std::string_view written) {
      const int* id = names.find(written);
      return id ? *id : -1;
    };
    EXPECT_EQ(found(t.first), 1) << t.first;
    EXPECT_EQ(found(t.second), 2) << t.second;
    EXPECT_EQ(found(t.other), 1) << t.other;
    EXPECT_EQ(found("GIROKONTO"), 0);
    EXPECT_EQ(found("Sparkonto"), -1);
  }
  NameIndex<int> decomposed;
  decomposed.add("MÜLLER", 1);
  decomposed.add("Mu\u0308ller", 2);
  EXPECT_EQ(*decomposed.find("Müller"), 2);
  EXPECT_EQ(*decomposed.find("MU\u0308LLER"), 1);
}

TEST(NameKey, TheDataFilesConnectionAnswersItInSql) {
  SqlHost host;
  EXPECT_EQ(host.rows("SELECT name_key('ÄRZTE') AS k, name_key(NULL) AS n, name_key(12) AS d"),
            nlohmann::json::parse(R"([{"k": "ärzte", "n": null, "d": "12"}])"));
  auto found = nlohmann::json::parse(host.query("SELECT name_key(?) AS k", nlohmann::json::array({"ΣΟΦΊΑ"})).value());
  EXPECT_EQ(found[0]["k"], name_key("σοφία"));
}

}  // namespace
