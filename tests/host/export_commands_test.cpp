#include <gtest/gtest.h>

#include <fstream>

#include "temp_folder.h"
#include "test_host.h"

using nlohmann::json;

TEST(WriteTextFile, ReplacesTheWholeFileWithTheBytesAsReceived) {
  TempFolder dir;
  const auto path = dir / "Checking.csv";
  std::ofstream(path) << "a much longer earlier content\n";
  TestHost host;
  const std::string text = "Payee\r\n\"Café — Split\",1.50\n";
  EXPECT_EQ(host.call("write_text_file", {{"path", path.string()}, {"contents", text}}).value(), "null");
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
}

TEST(WriteTextFile, AMissingFolderIsTheSystemsError) {
  TempFolder dir;
  TestHost host;
  EXPECT_EQ(host.call("write_text_file", {{"path", (dir / "no" / "x.csv").string()}, {"contents", "x"}}).error(),
            "No such file or directory (os error 2)");
  EXPECT_EQ(host.call("write_text_file", {{"path", (dir / "x.csv").string()}}).error(),
            "invalid args `contents` for command `write_text_file`: missing field `contents`");
  EXPECT_FALSE(std::filesystem::exists(dir / "x.csv"));
}
