// The text of a QIF import: the file's text, read once and kept, followed by the few texts that
// staging makes (rule renames, notes). Staged rows refer to their texts by TextRef, eight bytes
// instead of a string each, and most of those texts are never copied out of the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A range of an ImportText, or no text at all. Value-initialised (TextRef{}) it is absent; an
// empty text is present. Trivial, so that arrays of rows holding it can be sized without writing.
struct TextRef {
  std::uint32_t start;  // offset + 1; 0 when absent
  std::uint32_t length;

  bool present() const { return start != 0; }
  bool operator==(const TextRef&) const = default;
};

class ImportText {
 public:
  // The largest file text an import takes; staging's texts get as much room again.
  static constexpr std::size_t kMaxFileBytes = std::size_t{1} << 31;

  ImportText() = default;
  explicit ImportText(std::string file) : file_(std::move(file)) {}

  std::string_view file() const { return file_; }
  // The reference of a view into the file's text; no copy.
  TextRef in_file(std::string_view piece) const {
    return TextRef{static_cast<std::uint32_t>(piece.data() - file_.data() + 1), static_cast<std::uint32_t>(piece.size())};
  }
  // Copies the text after everything the import holds.
  TextRef add(std::string_view text);

  std::optional<std::string_view> get(TextRef ref) const {
    if (!ref.present()) return std::nullopt;
    return view(ref);
  }
  // The text, or the empty text when absent.
  std::string_view view(TextRef ref) const {
    if (!ref.present()) return {};
    std::size_t offset = ref.start - 1;
    if (offset < file_.size()) return std::string_view(file_).substr(offset, ref.length);
    return std::string_view(added_).substr(offset - file_.size(), ref.length);
  }

  bool operator==(const ImportText&) const = default;

 private:
  std::string file_;
  std::string added_;
};
