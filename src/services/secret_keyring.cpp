/*
 * Stores, reads and removes the page's secrets through libsecret's synchronous calls. Each public
 * call first turns the key into a CredentialEntry, then builds from it an attribute table that
 * names the item under one static schema. Every GError passes through storage_error, which tells
 * unreachable storage apart from a failure of the storage itself. A look-up that finds nothing is
 * followed by a search, so an item hidden by a locked collection is reported as an error rather
 * than taken as absent.
 */
#include "services/secret_keyring.h"

#include <libsecret/secret.h>

#include <memory>

#include "base/utf8.h"
#include "services/credential_entry.h"

namespace {

const SecretSchema* credential_schema() {
  // With no flags, libsecret also matches items on the schema's name, so changing the name or its
  // three attributes would hide every item stored before; the attribute list ends at the null
  // name.
  static const SecretSchema schema = {"com.bramloft.app.Credential",
                                      SECRET_SCHEMA_NONE,
                                      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"target", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

struct ErrorDeleter {
  void operator()(GError* error) const { g_error_free(error); }
};
struct ValueDeleter {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};
struct TableDeleter {
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using Error = std::unique_ptr<GError, ErrorDeleter>;
using Attributes = std::unique_ptr<GHashTable, TableDeleter>;

// Every call names the item by all three attributes of the schema. The table borrows the
// entry's texts: it must not outlive the entry.
Attributes attributes(const CredentialEntry& entry) {
  // No destroy functions are given, so the table frees neither keys nor values, which is what lets
  // it borrow them.
  Attributes table(g_hash_table_new(g_str_hash, g_str_equal));
  g_hash_table_insert(table.get(), const_cast<char*>("service"), const_cast<char*>(kSecretServiceName.data()));
  g_hash_table_insert(table.get(), const_cast<char*>("target"), const_cast<char*>(entry.target.c_str()));
  g_hash_table_insert(table.get(), const_cast<char*>("user"), const_cast<char*>(entry.user.c_str()));
  return table;
}

// No bus, no keyring daemon, or a keyring that stays locked or missing: the storage cannot be
// reached at all. Anything else is a failure of the storage itself.
std::string storage_error(GError* raw) {
  // Takes ownership of the error, so it is freed once its message has been copied into the result.
  Error error(raw);
  // Removes the D-Bus remote error prefix from the message, so the text shown keeps only the
  // message itself.
  g_dbus_error_strip_remote_error(error.get());
  const bool unreachable = error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR ||
                           (error->domain == SECRET_ERROR &&
                            (error->code == SECRET_ERROR_IS_LOCKED || error->code == SECRET_ERROR_NO_SUCH_OBJECT));
  return std::string(unreachable ? "Couldn't access platform secure storage: " : "Platform secure storage failure: ") +
         error->message;
}

// A look-up finds nothing in a locked collection once the unlock prompt cannot be shown: a
// search that unlocks nothing still sees the item, and that it is locked.
std::expected<void, std::string> not_locked(const Attributes& names) {
  GError* error = nullptr;
  // SECRET_SEARCH_ALL without the unlock flag also returns locked items and shows no prompt.
  GList* items = secret_service_search_sync(nullptr, credential_schema(), names.get(), SECRET_SEARCH_ALL, nullptr, &error);
  if (error != nullptr) return std::unexpected(storage_error(error));
  bool locked = false;
  // One locked match among several is enough to report the keyring locked.
  for (GList* it = items; it != nullptr; it = it->next) locked = locked || secret_item_get_locked(SECRET_ITEM(it->data));
  // The list holds a reference to each item, and both are dropped here.
  g_list_free_full(items, g_object_unref);
  if (locked) return std::unexpected(std::string("Couldn't access platform secure storage: the keyring holding the secret is locked"));
  return {};
}

}  // namespace

std::expected<std::optional<std::string>, std::string> secret_get(std::string_view key) {
  auto entry = credential_entry(key);
  if (!entry) return std::unexpected(entry.error());
  GError* error = nullptr;
  const auto names = attributes(*entry);
  std::unique_ptr<SecretValue, ValueDeleter> value(
      secret_password_lookupv_binary_sync(credential_schema(), names.get(), nullptr, &error));
  // Only when there is no error does a null value mean the item is missing or hidden.
  if (error != nullptr) return std::unexpected(storage_error(error));
  if (!value) {
    // Only when the search sees no locked item is the absence reported as nothing.
    if (auto readable = not_locked(names); !readable) return std::unexpected(readable.error());
    return std::optional<std::string>();
  }
  gsize size = 0;
  const gchar* bytes = secret_value_get(value.get(), &size);
  if (!is_valid_utf8({bytes, size})) return std::unexpected("Data is not UTF-8 encoded");
  // The size comes from the value, so the returned string keeps every byte, NULs included.
  return std::optional<std::string>(std::in_place, bytes, size);
}

std::expected<void, std::string> secret_set(std::string_view key, std::string_view value) {
  auto entry = credential_entry(key);
  if (!entry) return std::unexpected(entry.error());
  // Both lengths are checked first, so a key or value that is too long never reaches the bus.
  if (auto fits = check_secret_value(value); !fits) return fits;
  // Held in the library's secure memory, which is wiped when it is freed.
  std::unique_ptr<SecretValue, ValueDeleter> secret(
      secret_value_new(value.data(), static_cast<gssize>(value.size()), "text/plain"));
  GError* error = nullptr;
  const auto names = attributes(*entry);
  // The entry's target becomes the item's label; an item with the same attributes is replaced.
  const bool stored = secret_password_storev_binary_sync(credential_schema(), names.get(), SECRET_COLLECTION_DEFAULT,
                                                         entry->target.c_str(), secret.get(), nullptr, &error);
  if (stored && error == nullptr) return {};
  // No error pointer is passed: the outcome of this clear is ignored, and the store's own error is
  // the one reported.
  secret_password_clearv_sync(credential_schema(), names.get(), nullptr, nullptr);
  // A false return without a GError is still a failure, with a text of its own.
  return std::unexpected(error != nullptr ? storage_error(error) : "Platform secure storage failure: the item was not stored");
}

std::expected<void, std::string> secret_clear(std::string_view key) {
  auto entry = credential_entry(key);
  if (!entry) return std::unexpected(entry.error());
  GError* error = nullptr;
  // The table is a temporary that ends with this statement, so the entry whose texts it borrows
  // outlives it.
  secret_password_clearv_sync(credential_schema(), attributes(*entry).get(), nullptr, &error);
  // A clear that finds nothing sets no error, so a key without an item returns success.
  if (error != nullptr) return std::unexpected(storage_error(error));
  return {};
}
