// The page's secrets in a real gnome-keyring. Each suite runs under keyring_session.sh in the
// mode its name gives: KeyringLogin with an unlocked login keyring (KeyringLocked in a login
// session of its own, which it locks), KeyringMissing on a bus
// without a login keyring, KeyringUnreachable without a session bus.
#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../host/test_host.h"
#include "services/secret_keyring.h"

using namespace std::string_literals;

namespace {

const std::string kBankKey = "simplefin:/home/user/Books/Finances.sorvik";
const std::string kQuoteKey = "alphavantage:/home/user/Books/Finances.sorvik";
const std::string kAccessUrl = "https://user:pa55word@bridge.example/simplefin";
const std::string kNoAccess = "Couldn't access platform secure storage: ";

// How the program's items look in the keyring, as other tools (and later versions) see them.
const SecretSchema* stored_schema() {
  static SecretSchema* schema =
      secret_schema_new("com.bramloft.app.Credential", SECRET_SCHEMA_NONE, "service", SECRET_SCHEMA_ATTRIBUTE_STRING,
                        "target", SECRET_SCHEMA_ATTRIBUTE_STRING, "user", SECRET_SCHEMA_ATTRIBUTE_STRING, nullptr);
  return schema;
}

// The target attribute of every item of the program's service, sorted.
std::vector<std::string> stored_targets() {
  GError* error = nullptr;
  GList* items = secret_password_search_sync(stored_schema(), SECRET_SEARCH_ALL, nullptr, &error, "service",
                                             "sorvik-app-bank-sync", nullptr);
  EXPECT_EQ(error, nullptr);
  std::vector<std::string> targets;
  for (GList* it = items; it != nullptr; it = it->next) {
    GHashTable* attributes = secret_retrievable_get_attributes(SECRET_RETRIEVABLE(it->data));
    targets.emplace_back(static_cast<const char*>(g_hash_table_lookup(attributes, "target")));
    g_hash_table_unref(attributes);
  }
  g_list_free_full(items, g_object_unref);
  std::sort(targets.begin(), targets.end());
  return targets;
}

std::optional<std::string> stored(const std::string& key) {
  auto value = secret_get(key);
  EXPECT_TRUE(value) << value.error();
  return value ? *value : std::nullopt;
}

TEST(KeyringLogin, SetsReplacesReadsAndClears) {
  EXPECT_EQ(stored(kBankKey), std::nullopt);
  EXPECT_TRUE(secret_clear(kBankKey)) << "clearing a key without an item is no failure";

  ASSERT_TRUE(secret_set(kBankKey, kAccessUrl));
  EXPECT_EQ(stored(kBankKey), kAccessUrl);
  ASSERT_TRUE(secret_set(kBankKey, "https://other:secret@bridge.example/simplefin"));
  EXPECT_EQ(stored(kBankKey), "https://other:secret@bridge.example/simplefin");
  EXPECT_EQ(stored_targets().size(), 1u) << "a set replaces the item";

  ASSERT_TRUE(secret_clear(kBankKey));
  EXPECT_EQ(stored(kBankKey), std::nullopt);
  EXPECT_TRUE(stored_targets().empty());
}

TEST(KeyringLogin, TheTwoSecretsOfADataFileAreTwoItems) {
  ASSERT_TRUE(secret_set(kBankKey, kAccessUrl));
  ASSERT_TRUE(secret_set(kQuoteKey, "AVKEY12345"));
  EXPECT_EQ(stored_targets(), (std::vector<std::string>{kQuoteKey + ".sorvik-app-bank-sync", kBankKey + ".sorvik-app-bank-sync"}));

  ASSERT_TRUE(secret_clear(kQuoteKey));
  EXPECT_EQ(stored(kQuoteKey), std::nullopt);
  EXPECT_EQ(stored(kBankKey), kAccessUrl);
  EXPECT_EQ(stored("simplefin:/home/user/Books/Renamed.sorvik"), std::nullopt);
  ASSERT_TRUE(secret_clear(kBankKey));
}

TEST(KeyringLogin, KeepsAnyTextExactly) {
  const std::string value = "Gr\u00fc\u00dfe \U0001F600 with a NUL \0 inside"s;
  ASSERT_TRUE(secret_set(kBankKey, value));
  EXPECT_EQ(stored(kBankKey), value);
  ASSERT_TRUE(secret_clear(kBankKey));
}

TEST(KeyringLogin, LimitsAreCheckedBeforeTheKeyring) {
  const std::string key_error = "Attribute 'user' is longer than platform limit of 513 chars";
  const std::string value_error = "Attribute 'password encoded as UTF-16' is longer than platform limit of 2560 chars";
  const std::string longest_key = "simplefin:" + std::string(503, 'k');
  const std::string emoji = "\U0001F600";  // two UTF-16 code units
  std::string emoji_1280, emoji_1282;
  for (int i = 0; i < 640; ++i) emoji_1280 += emoji;
  emoji_1282 = emoji_1280 + emoji;

  struct Case {
    std::string key, value, error;  // no error: the value is kept
  };
  const std::vector<Case> cases = {
      {longest_key, "v", ""},
      {longest_key + "k", "v", key_error},
      {kBankKey, std::string(1280, 'a'), ""},
      {kBankKey, std::string(1281, 'a'), value_error},
      {kBankKey, emoji_1280, ""},
      {kBankKey, emoji_1282, value_error},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(secret_clear(c.key.size() > 513 ? longest_key : c.key));
    auto set = secret_set(c.key, c.value);
    if (c.error.empty()) {
      ASSERT_TRUE(set) << set.error();
      EXPECT_EQ(stored(c.key), c.value);
      ASSERT_TRUE(secret_clear(c.key));
      continue;
    }
    ASSERT_FALSE(set);
    EXPECT_EQ(set.error(), c.error);
    if (c.key.size() > 513) {
      EXPECT_EQ(secret_get(c.key).error(), c.error);
      EXPECT_EQ(secret_clear(c.key).error(), c.error);
    } else {
      EXPECT_EQ(stored(c.key), std::nullopt) << "nothing was written";
    }
  }
  EXPECT_TRUE(stored_targets().empty());
}

TEST(KeyringLogin, AStoredValueThatIsNotUtf8IsAnError) {
  const std::string target = kBankKey + ".sorvik-app-bank-sync";
  SecretValue* bytes = secret_value_new("\xff\xfe", 2, "application/octet-stream");
  GError* error = nullptr;
  ASSERT_TRUE(secret_password_store_binary_sync(stored_schema(), SECRET_COLLECTION_DEFAULT, "written elsewhere", bytes,
                                                nullptr, &error, "service", "sorvik-app-bank-sync", "target",
                                                target.c_str(), "user", kBankKey.c_str(), nullptr));
  secret_value_unref(bytes);
  auto value = secret_get(kBankKey);
  ASSERT_FALSE(value);
  EXPECT_EQ(value.error(), "Data is not UTF-8 encoded");
  ASSERT_TRUE(secret_clear(kBankKey));
}

// A host whose open data file is the one the keys name.
struct KeyringHost : TestHost {
  KeyringHost() { *states.db.current_path.lock() = "/home/user/Books/Finances.sorvik"; }
};

TEST(KeyringLogin, TheCommandsAnswerAsThePageExpects) {
  KeyringHost host;
  const nlohmann::json key = {{"key", kBankKey}};
  EXPECT_EQ(host.call("secret_get", key).value(), "null");
  EXPECT_EQ(host.call("secret_set", {{"key", kBankKey}, {"value", kAccessUrl}}).value(), "null");
  EXPECT_EQ(host.call("secret_get", key).value(), nlohmann::json(kAccessUrl).dump());
  EXPECT_EQ(host.call("secret_clear", key).value(), "null");
  EXPECT_EQ(host.call("secret_get", key).value(), "null");
  EXPECT_EQ(host.call("secret_clear", key).value(), "null");
}

// Runs in a login session of its own: the login keyring stays locked once the test has locked it,
// as no unlock prompt can be shown.
TEST(KeyringLocked, AnItemInALockedKeyringIsAnErrorNotNothing) {
  ASSERT_TRUE(secret_set(kBankKey, kAccessUrl));
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
  ASSERT_EQ(error, nullptr);
  SecretCollection* login = secret_collection_for_alias_sync(service, "default", SECRET_COLLECTION_NONE, nullptr, &error);
  ASSERT_NE(login, nullptr);
  GList* objects = g_list_append(nullptr, login);
  secret_service_lock_sync(service, objects, nullptr, nullptr, &error);
  g_list_free(objects);
  g_object_unref(login);
  g_object_unref(service);
  ASSERT_EQ(error, nullptr);

  KeyringHost host;
  const std::string text = host.call("secret_get", {{"key", kBankKey}}).error();
  EXPECT_TRUE(text.starts_with(kNoAccess)) << text;
  EXPECT_NE(text.find("locked"), std::string::npos) << text;
  EXPECT_EQ(host.call("secret_get", {{"key", kQuoteKey}}).value(), "null") << "a key without an item is still nothing";
}

TEST(KeyringMissing, TheSetCommandFailsWithTheNoAccessText) {
  KeyringHost host;
  auto set = host.call("secret_set", {{"key", kBankKey}, {"value", kAccessUrl}});
  EXPECT_TRUE(set.error().starts_with(kNoAccess)) << set.error();
  EXPECT_EQ(host.call("secret_get", {{"key", kBankKey}}).value(), "null");
}

TEST(KeyringMissing, ASetFailsWithoutLeavingAnythingAndReadsFindNothing) {
  auto set = secret_set(kBankKey, kAccessUrl);
  ASSERT_FALSE(set);
  EXPECT_TRUE(set.error().starts_with(kNoAccess)) << set.error();
  EXPECT_EQ(set.error().find("pa55word"), std::string::npos) << set.error();
  EXPECT_EQ(stored(kBankKey), std::nullopt);
  EXPECT_TRUE(secret_clear(kBankKey));
}

TEST(KeyringUnreachable, EveryCallFailsWithTheNoAccessText) {
  auto get = secret_get(kBankKey);
  ASSERT_FALSE(get);
  EXPECT_TRUE(get.error().starts_with(kNoAccess)) << get.error();
  auto set = secret_set(kBankKey, kAccessUrl);
  ASSERT_FALSE(set);
  EXPECT_TRUE(set.error().starts_with(kNoAccess)) << set.error();
  EXPECT_EQ(set.error().find("pa55word"), std::string::npos) << set.error();
  auto clear = secret_clear(kBankKey);
  ASSERT_FALSE(clear);
  EXPECT_TRUE(clear.error().starts_with(kNoAccess)) << clear.error();
}

}  // namespace
