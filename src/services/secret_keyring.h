// The page's secrets in the desktop's keyring (the Secret Service on the session bus, through
// libsecret), one item per key, stored as UTF-8 text in the default collection.
//
// Blocking: a call waits for the keyring, which may first ask the user to unlock it, so callers
// run these off the window thread. Error texts never hold a value.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

// The stored text, or nullopt when the keyring has nothing under the key. A stored value that is
// not UTF-8 is the error "Data is not UTF-8 encoded"; an item in a collection that stays locked is
// the no-access error, never nothing.
std::expected<std::optional<std::string>, std::string> secret_get(std::string_view key);

// Creates or replaces the item. When the keyring reports a failure, whatever the write may have
// left under the key is removed before the error is answered.
std::expected<void, std::string> secret_set(std::string_view key, std::string_view value);

// Removes the item; a key without one is no failure.
std::expected<void, std::string> secret_clear(std::string_view key);
