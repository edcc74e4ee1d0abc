#include "fast_import/qif_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fast_import/file_text.h"
#include "fast_import/qif_parse.h"

namespace fs = std::filesystem;

namespace {

struct TempDir {
  fs::path path = fs::temp_directory_path() / ("qif-file-test-" + std::to_string(::getpid()));
  TempDir() { fs::create_directories(path); }
  ~TempDir() { fs::remove_all(path); }
  std::string write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path / name, std::ios::binary) << bytes;
    return (path / name).string();
  }
};

}  // namespace

TEST(QifFile, Utf8IsKeptAndOtherBytesAreLatin1) {
  TempDir dir;
  auto utf8 = read_qif_text(dir.write("utf8.qif", "PCaf\xC3\xA9\n"));
  ASSERT_TRUE(utf8) << utf8.error();
  EXPECT_EQ(utf8->text, "PCaf\xC3\xA9\n");
  auto latin1 = read_qif_text(dir.write("latin1.qif", "!Type:Bank\nD1/5/24\nT1\nPCaf\xE9\n^\n"));
  ASSERT_TRUE(latin1) << latin1.error();
  auto parsed = parse_qif(latin1->text, 0);
  ASSERT_EQ(parsed.rows.size(), 1u);
  EXPECT_EQ(parsed.rows.view(parsed.rows[0].payee), "Caf\u00e9");
}

// The page decodes the same bytes to the same texts (importText.test.ts).
TEST(QifFile, DecodesWindowsTextUtf16AndDropsNulsAndDirectionControls) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"Joe\x92s \x80" "5\x85", "Joe\u2019s \u20AC5\u2026"},
      {"\x81\x8D\x8F\x90\x9D\x9F\xFF", "\u0081\u008D\u008F\u0090\u009D\u0178\u00FF"},
      {std::string("\xFF\xFE" "A\0\xAC\x20\x3D\xD8\x00\xDE", 10), "A\u20AC\U0001F600"},
      {std::string("\xFE\xFF\0A\x20\xAC", 6), "A\u20AC"},
      {std::string("\xFF\xFE\0\xD8" "A\0B", 7), "\uFFFDA\uFFFD"},
      {std::string("A\0c\0\0me", 7), "Acme"},
      {std::string("\0Caf\xE9\0", 6), "Caf\u00E9"},
      {std::string("\xFF\xFE" "A\0\0\0B\0", 8), "AB"},
      // Direction controls go, as the page drops them: a name never turns the text around it.
      {"PRent\u202E99.01\u202C\nMPaid \u2066rent\u2069\u200F\u061C\u200D\u2070", "PRent99.01\nMPaid rent\u200D\u2070"},
      {std::string("\xFF\xFE" "A\0\x2E\x20" "B\0", 8), "AB"},
  };
  for (const auto& c : cases) EXPECT_EQ(qif_text_from_bytes(c.bytes).text, c.text) << c.text;
}

// The page reads the same bytes to the same texts and warnings (importText.test.ts).
TEST(QifFile, ReadsUtf8ButForAFewBytesAsUtf8) {
  struct Case {
    std::string bytes;
    std::string text;
    std::vector<std::string> lines;  // the warnings' first words
  };
  const Case cases[] = {
      {"\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1\n\xCEx \xE2\x82\n", "\u0391\u03B8\u03AE\u03BD\u03B1\n\uFFFDx \uFFFD\n", {"Line 2"}},
      {"\xD0\x9E\xD0\xBF\xD0\xBB\xD0\xB0\xD1\x82\xD0\xB0\r\n\xE9\r\xD0\x9C\xD0\xA2\xD0\xA1 \xFF\xC0\n",
       "\u041E\u043F\u043B\u0430\u0442\u0430\r\n\uFFFD\r\u041C\u0422\u0421 \uFFFD\uFFFD\n", {"Line 2", "Line 3"}},
      {"\xE6\x9D\xB1\xE4\xBA\xAC\xE3\x82\xAC\xE3\x82\xB9\xED\xA0\x80", "\u6771\u4EAC\u30AC\u30B9\uFFFD\uFFFD\uFFFD", {"Line 1"}},
      // As many stray bytes as well-formed characters, or more: Windows-1252.
      {"Caf\xE9 \xC3\xA9", "Caf\u00E9 \u00C3\u00A9", {}},
      {"\xC3\xA9 caf\xE9 gr\xFCn", "\u00C3\u00A9 caf\u00E9 gr\u00FCn", {}},
  };
  for (const auto& c : cases) {
    ImportFileText file = qif_text_from_bytes(c.bytes);
    EXPECT_EQ(file.text, c.text);
    std::vector<std::string> lines;
    for (const auto& warning : file.warnings) lines.push_back(warning.substr(0, warning.find(':')));
    EXPECT_EQ(lines, c.lines) << c.text;
  }
}

TEST(QifFile, NamesTheFirstLinesWithStrayBytesAndCountsTheRest) {
  std::string bytes;
  for (int i = 0; i < 205; ++i) bytes += fmt::format("\u00DC{} \xE9 \u20AC\u20AC\u20AC\n", i);
  ImportFileText file = qif_text_from_bytes(bytes);
  ASSERT_EQ(file.warnings.size(), 201u);
  EXPECT_EQ(file.warnings[199], "Line 200: bytes that are not UTF-8 replaced by \uFFFD in \"\u00DC199 \uFFFD \u20AC\u20AC\u20AC\"");
  EXPECT_EQ(file.warnings[200], "\u2026 and 5 more lines with bytes that are not UTF-8");
}

TEST(QifFile, StrayBytesWarnBeforeTheParser) {
  TempDir dir;
  auto file = read_qif_text(dir.write("stray.qif", "!Type:Bank\nD1/5/24\nT1\nPCaf\xC3\xA9 M\xC3\xBCller \xE9\n^\nD13/45/24\n^\n"));
  ASSERT_TRUE(file);
  ParsedQif parsed = parse_qif_file(std::move(*file), 0).value();
  ASSERT_EQ(parsed.warnings.size(), 2u);
  EXPECT_TRUE(parsed.warnings[0].starts_with("Line 4: ")) << parsed.warnings[0];
  EXPECT_TRUE(parsed.warnings[1].starts_with("Skipped record in bank: ")) << parsed.warnings[1];
  EXPECT_EQ(parsed.rows.view(parsed.rows[0].payee), "Caf\u00E9 M\u00FCller \uFFFD");
}

// The mark counted as the file's one well-formed character, tied a stray byte, and the tie read the
// file as Windows-1252: its first line then began "\u00EF\u00BB\u00BF!" and was no header.
TEST(QifFile, AByteOrderMarkMeansUtf8WhateverItsStrayBytes) {
  struct Case {
    std::string bytes;
    std::string text;
    std::string warning;
    std::size_t rows;
  };
  const Case cases[] = {
      {"\xEF\xBB\xBF!Type:Bank\nD1/2/24\nT-5.00\nPCaf\xE9\n^\nD1/3/24\nT-7.00\nPShop\n^\n",
       "\xEF\xBB\xBF!Type:Bank\nD1/2/24\nT-5.00\nPCaf\uFFFD\n^\nD1/3/24\nT-7.00\nPShop\n^\n",
       "Line 4: bytes that are not UTF-8 replaced by \uFFFD in \"PCaf\uFFFD\"", 2},
      // More stray bytes than characters, on the first line: quoted without the mark, as the page quotes it.
      {"\xEF\xBB\xBF!Option:\xE9\xFC\n!Type:Bank\nD1/2/24\nT-5.00\n^\n",
       "\xEF\xBB\xBF!Option:\uFFFD\uFFFD\n!Type:Bank\nD1/2/24\nT-5.00\n^\n",
       "Line 1: bytes that are not UTF-8 replaced by \uFFFD in \"!Option:\uFFFD\uFFFD\"", 1},
  };
  TempDir dir;
  for (const Case& c : cases) {
    auto file = read_qif_text(dir.write("marked.qif", c.bytes));
    ASSERT_TRUE(file) << file.error();
    EXPECT_EQ(file->text, c.text);
    EXPECT_EQ(file->warnings, std::vector<std::string>{c.warning});
    auto parsed = parse_qif_file(std::move(*file), 0);
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(parsed->rows.size(), c.rows) << c.text;
  }
}

// Records before any header belong to no section: a file of them alone was parsed as one of nothing.
TEST(QifFile, RefusesATextWithLinesButNoHeaderLine) {
  const std::string not_a_header =
      "This file could not be read as QIF: none of its lines is a header, such as !Type:Bank, that says what its records are";
  std::string large;
  while (large.size() <= kQifParallelBytes) large += "D1/2/24\nT-5.00\n^\n";
  struct Case {
    std::string text;
    std::string refusal;  // empty: read
  };
  const Case cases[] = {
      {"hello\nworld\n", not_a_header},
      {"\u00EF\u00BB\u00BF!Type:Bank\nD1/2/24\nT-5.00\n^\n", not_a_header},
      {" !Type:Bank\nD1/2/24\nT-5.00\n^\n", not_a_header},
      {large, not_a_header},
      {"PNG\r\n\x1A\n\r", "This file could not be read as QIF: it is not a text file"},
      // Blank, or headers without records: nothing to import, but nothing unread either.
      {"", ""},
      {" \r\n\t\n", ""},
      {"!Type:Bank\n", ""},
      {"!Option:AutoSwitch\n!Type:Cat\nNFood\n^\n", ""},
      {"\xEF\xBB\xBF!Type:Bank\nD1/2/24\nT-5.00\n^\n", ""},
  };
  for (const Case& c : cases) {
    auto parsed = parse_qif_file(ImportFileText{c.text, {}}, 0);
    EXPECT_EQ(parsed ? "" : parsed.error(), c.refusal) << c.text.substr(0, 40);
  }
}

TEST(QifFile, LargeFilesAreCheckedWholeForUtf8) {
  TempDir dir;
  // Multi-byte characters everywhere, so that some straddle any place the check is cut.
  std::string valid;
  while (valid.size() < (3u << 20)) valid += "PCaf\xC3\xA9 \xE2\x82\xAC\xF0\x9F\x98\x80\n";
  auto kept = read_qif_text(dir.write("valid.qif", valid));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->text, valid);
  EXPECT_EQ(kept->warnings, std::vector<std::string>{});
  // One stray byte near the end of a large UTF-8 file spoils that character alone.
  std::string broken = valid;
  broken[broken.size() - 3] = '\xE9';
  auto read = read_qif_text(dir.write("broken.qif", broken));
  ASSERT_TRUE(read);
  std::string expected = valid.substr(0, valid.size() - 5) + "\uFFFD\uFFFD\n";
  EXPECT_EQ(read->text, expected);
  std::size_t line = std::count(valid.begin(), valid.end(), '\n');
  EXPECT_EQ(read->warnings, std::vector<std::string>{fmt::format(
                                "Line {}: bytes that are not UTF-8 replaced by \uFFFD in \"PCaf\u00E9 \u20AC\uFFFD\uFFFD\"", line)});
}

TEST(QifFile, RefusesWhatIsNotARegularFile) {
  TempDir dir;
  std::string fifo = (dir.path / "pipe.qif").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, dir.path.string(), std::string("/dev/zero")}) {
    EXPECT_EQ(check_regular_file(path).error(), not_a_regular_file(path)) << path;
    EXPECT_EQ(read_qif_text(path).error(), not_a_regular_file(path)) << path;
  }
  EXPECT_EQ(read_qif_text((dir.path / "missing.qif").string()).error(), "No such file or directory");
  EXPECT_TRUE(check_regular_file(dir.write("ok.qif", "")));
}
