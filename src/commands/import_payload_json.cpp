/*
 * Reads the import_rows payload into ImportPayload through overloads of read_value. Scalars go
 * through the argument converters, optionals take null, vectors read each element, and each record
 * type lists its fields as key and member pointer for read_record. The first error stops the read
 * and travels back up unchanged as the text read_import_payload returns.
 */
#include "commands/import_payload_json.h"

#include <fmt/format.h>

#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

#include "commands/args.h"

using nlohmann::json;

namespace {

using Read = std::expected<void, std::string>;

// True only for std::optional, so that read_record lets an optional field be missing from an
// object but requires every other field.
template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

// One record field: its key in the object form and the member it fills. Its place in the argument
// list is its index in the array form.
template <class R, class T>
struct Field {
  std::string_view key;
  T R::*member;
};

// This is only declared: the record types below are explicit specializations of it, and scalars,
// optionals and vectors take the overloads.
template <class T>
Read read_value(const json& v, T& out);

Read read_value(const json& v, std::int64_t& out) {
  auto value = args_detail::convert<std::int64_t>(v);
  if (!value) return std::unexpected(value.error());
  out = *value;
  return {};
}

Read read_value(const json& v, std::string& out) {
  auto value = args_detail::convert<std::string>(v);
  if (!value) return std::unexpected(value.error());
  out = std::move(*value);
  return {};
}

Read read_value(const json& v, double& out) {
  // Any JSON number is taken, integers included, and converted to double; the error names the type
  // as f64.
  if (!v.is_number()) return args_detail::invalid_type(v, "f64");
  out = v.get<double>();
  return {};
}

template <class T>
Read read_value(const json& v, std::optional<T>& out) {
  // Null empties the optional; any other value must read as T.
  if (v.is_null()) {
    out.reset();
    return {};
  }
  // The value is read into a local first, so a failed read leaves out as it was.
  T value{};
  if (auto read = read_value(v, value); !read) return read;
  out = std::move(value);
  return {};
}

template <class R>
Read read_value(const json& v, std::vector<R>& out) {
  if (!v.is_array()) return args_detail::invalid_type(v, "a sequence");
  // The vector is sized first and each element is read in place; a failure stops at that element.
  out.resize(v.size());
  for (std::size_t i = 0; i < v.size(); ++i)
    if (auto read = read_value(v[i], out[i]); !read) return read;
  return {};
}

// A record from an object or an array of its fields; `name` is how the errors call it.
template <class R, class... T>
Read read_record(const json& v, R& out, std::string_view name, const Field<R, T>&... fields) {
  Read read;
  if (v.is_array()) {
    // For example, a payload array of five values fails with "invalid length 5, expected struct
    // ImportPayload with 6 elements".
    if (v.size() != sizeof...(T))
      return std::unexpected(fmt::format("invalid length {}, expected {} with {} elements", v.size(), name, sizeof...(T)));
    std::size_t at = 0;
    ((read = read_value(v[at++], out.*fields.member)) && ...);
    return read;
  }
  if (!v.is_object()) return args_detail::invalid_type(v, name);
  // Members in the object's order, as they come; then the first required field that none gave.
  for (auto it = v.begin(); it != v.end() && read; ++it)
    ((it.key() == fields.key && (read = read_value(*it, out.*fields.member), true)) || ...);
  auto given = [&]<class F>(const Field<R, F>& field) -> Read {
    // An optional field may be absent, and a required field that is present was already read
    // above.
    if (is_optional<F>::value || v.contains(field.key)) return {};
    return std::unexpected(fmt::format("missing field `{}`", field.key));
  };
  // This is checked only when every member read. The error is then the first missing required
  // field, in the order the fields are listed.
  if (read) ((read = given(fields)) && ...);
  return read;
}

template <class R, class T>
constexpr Field<R, T> field(std::string_view key, T R::*member) {
  return {key, member};
}

template <>
Read read_value(const json& v, ImportPayee& out) {
  return read_record(v, out, "struct ImportPayee", field("id", &ImportPayee::id), field("name", &ImportPayee::name));
}

template <>
Read read_value(const json& v, ImportTag& out) {
  return read_record(v, out, "struct ImportTag", field("id", &ImportTag::id), field("name", &ImportTag::name));
}

template <>
Read read_value(const json& v, ImportTxn& out) {
  return read_record(v, out, "struct ImportTxn", field("id", &ImportTxn::id), field("account_id", &ImportTxn::account_id),
                     field("date", &ImportTxn::date), field("num", &ImportTxn::num), field("payee_id", &ImportTxn::payee_id),
                     field("memo", &ImportTxn::memo), field("amount", &ImportTxn::amount),
                     field("status", &ImportTxn::status), field("fitid", &ImportTxn::fitid),
                     field("inv_id", &ImportTxn::inv_id), field("import_fp", &ImportTxn::import_fp),
                     field("import_batch", &ImportTxn::import_batch));
}

template <>
Read read_value(const json& v, ImportSplit& out) {
  return read_record(v, out, "struct ImportSplit", field("id", &ImportSplit::id), field("txn_id", &ImportSplit::txn_id),
                     field("category_id", &ImportSplit::category_id),
                     field("transfer_account_id", &ImportSplit::transfer_account_id),
                     field("link_split_id", &ImportSplit::link_split_id), field("memo", &ImportSplit::memo),
                     field("amount", &ImportSplit::amount));
}

template <>
Read read_value(const json& v, ImportTxnTag& out) {
  return read_record(v, out, "struct ImportTxnTag", field("txn_id", &ImportTxnTag::txn_id),
                     field("tag_id", &ImportTxnTag::tag_id));
}

template <>
Read read_value(const json& v, ImportInv& out) {
  return read_record(v, out, "struct ImportInv", field("id", &ImportInv::id), field("account_id", &ImportInv::account_id),
                     field("date", &ImportInv::date), field("action", &ImportInv::action),
                     field("security_id", &ImportInv::security_id), field("qty", &ImportInv::qty),
                     field("price", &ImportInv::price), field("amount", &ImportInv::amount), field("fee", &ImportInv::fee),
                     field("category_id", &ImportInv::category_id), field("memo", &ImportInv::memo),
                     field("fitid", &ImportInv::fitid), field("import_fp", &ImportInv::import_fp),
                     field("import_batch", &ImportInv::import_batch));
}

// The payload is a record too, so its six arrays may also come as an array of six.
template <>
Read read_value(const json& v, ImportPayload& out) {
  return read_record(v, out, "struct ImportPayload", field("payees", &ImportPayload::payees),
                     field("tags", &ImportPayload::tags), field("transactions", &ImportPayload::transactions),
                     field("splits", &ImportPayload::splits), field("txn_tags", &ImportPayload::txn_tags),
                     field("inv_txns", &ImportPayload::inv_txns));
}

}  // namespace

std::expected<ImportPayload, std::string> read_import_payload(const json& value) {
  ImportPayload payload;
  if (auto read = read_value(value, payload); !read) return std::unexpected(read.error());
  return payload;
}
