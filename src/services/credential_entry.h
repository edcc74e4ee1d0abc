// The keyring entry of one secret of the page: a key such as "simplefin:" followed by the data
// file's path, under the one service name of the program. The limits are those of the credential
// stores the program has run on, checked before the keyring is reached, so that a value too long
// for one of them fails alike everywhere.
#pragma once

#include <expected>
#include <string>
#include <string_view>

inline constexpr std::string_view kSecretServiceName = "sorvik-app-bank-sync";

struct CredentialEntry {
  std::string target;  // the key, ".", the service name
  std::string user;    // the key
};

// The entry for key; "Attribute 'user' is longer than platform limit of 513 chars" when the key
// is over 513 bytes.
std::expected<CredentialEntry, std::string> credential_entry(std::string_view key);

// Whether a value fits: at most 2,560 bytes once encoded as UTF-16 (1,280 code units), else
// "Attribute 'password encoded as UTF-16' is longer than platform limit of 2560 chars".
std::expected<void, std::string> check_secret_value(std::string_view value);
