#include "fast_import/qif_file.h"

#include <filesystem>
#include <fstream>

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
  EXPECT_EQ(*utf8, "PCaf\xC3\xA9\n");
  auto latin1 = read_qif_text(dir.write("latin1.qif", "!Type:Bank\nD1/5/24\nT1\nPCaf\xE9\n^\n"));
  ASSERT_TRUE(latin1) << latin1.error();
  auto parsed = parse_qif(*latin1, 0);
  ASSERT_EQ(parsed.rows.size(), 1u);
  EXPECT_EQ(parsed.rows.view(parsed.rows[0].payee), "Caf\u00e9");
}

// The page decodes the same bytes to the same texts (importText.test.ts).
TEST(QifFile, DecodesWindowsTextUtf16AndDropsNuls) {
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
  };
  for (const auto& c : cases) EXPECT_EQ(qif_text_from_bytes(c.bytes), c.text) << c.text;
}

TEST(QifFile, LargeFilesAreCheckedWholeForUtf8) {
  TempDir dir;
  // Multi-byte characters everywhere, so that some straddle any place the check is cut.
  std::string valid;
  while (valid.size() < (3u << 20)) valid += "PCaf\xC3\xA9 \xE2\x82\xAC\xF0\x9F\x98\x80\n";
  auto kept = read_qif_text(dir.write("valid.qif", valid));
  ASSERT_TRUE(kept);
  EXPECT_EQ(*kept, valid);
  std::string broken = valid;
  broken[broken.size() - 3] = '\xE9';  // one stray byte near the end makes the whole file Latin-1
  auto latin1 = read_qif_text(dir.write("broken.qif", broken));
  ASSERT_TRUE(latin1);
  EXPECT_EQ(latin1->substr(0, 7), "PCaf\xC3\x83\xC2");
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
