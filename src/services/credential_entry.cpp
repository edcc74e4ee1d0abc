/*
 * Turns a secret's key into its keyring entry and checks the lengths of key and value before any
 * keyring call, both failing with the same too_long text.
 */
#include "services/credential_entry.h"

#include <unicode/unistr.h>

#include <fmt/format.h>

namespace {

constexpr std::size_t kUserLimit = 513;           // bytes of UTF-8
constexpr std::size_t kValueLimit = 2560;         // bytes of UTF-16

std::unexpected<std::string> too_long(std::string_view attribute, std::size_t limit) {
  return std::unexpected(fmt::format("Attribute '{}' is longer than platform limit of {} chars", attribute, limit));
}

}  // namespace

std::expected<CredentialEntry, std::string> credential_entry(std::string_view key) {
  // The key is counted in UTF-8 bytes, so a 513-byte key passes and a 514-byte key fails.
  if (key.size() > kUserLimit) return too_long("user", kUserLimit);
  return CredentialEntry{.target = fmt::format("{}.{}", key, kSecretServiceName), .user = std::string(key)};
}

std::expected<void, std::string> check_secret_value(std::string_view value) {
  // ICU counts UTF-16 code units, two for a character outside the BMP, and doubling them gives the
  // byte size: 1,280 units pass and 1,281 fail.
  const auto units = icu::UnicodeString::fromUTF8(icu::StringPiece(value.data(), static_cast<int32_t>(value.size()))).length();
  if (static_cast<std::size_t>(units) * 2 > kValueLimit) return too_long("password encoded as UTF-16", kValueLimit);
  return {};
}
