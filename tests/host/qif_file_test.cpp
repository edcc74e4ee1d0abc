#include "fast_import/qif_file.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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
