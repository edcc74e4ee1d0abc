/*
 * Tests the page-serving helpers: how a request path is resolved in the embedded file table, down
 * to the host page; which media type an extension gets; how script hashes join the served content
 * policy; and which URIs count as the program's own pages.
 */
#include <gtest/gtest.h>

#include <array>

#include "shell/asset_lookup.h"
#include "shell/content_policy.h"
#include "shell/own_page.h"

namespace {

constexpr std::array<EmbeddedFile, 4> kFiles = {{
    {"/index.html", "home"},
    {"/assets/index-Ab12.js", "main"},
    {"/about.html", "about"},
    {"/docs/index.html", "docs"},
}};
const EmbeddedFiles kTable{kFiles, {}};

TEST(AssetLookup, FollowsThePathRulesAndFallsBackToTheHostPage) {
  // Each case pairs a request path with the content it must resolve to. The notes give the order
  // of the rules, each tried when the one before finds nothing.
  const std::array<std::pair<std::string_view, std::string_view>, 9> cases = {{
      {"/", "home"},
      {"", "home"},
      {"/index.html", "home"},
      {"/assets/index-Ab12.js", "main"},
      {"/assets/index-Ab12.js/", "main"},  // one trailing "/" goes
      {"/about", "about"},                 // then + ".html"
      {"/docs", "docs"},                   // then + "/index.html"
      {"/docs/", "docs"},
      {"/assets/missing.js", "home"},      // finally the host page
  }};
  for (const auto& [path, want] : cases) {
    const EmbeddedFile* found = find_asset(kTable, path);
    // ASSERT keeps a null result from being dereferenced, and streaming the path names the failing
    // case.
    ASSERT_NE(found, nullptr) << path;
    EXPECT_EQ(found->data, want) << path;
  }
  // The one-file table holds only the script and has no /index.html to fall back on, so a miss
  // answers null.
  EXPECT_EQ(find_asset(EmbeddedFiles{std::span(kFiles).subspan(1, 1), {}}, "/nothing"), nullptr);
}

TEST(AssetLookup, MediaTypesByExtension) {
  EXPECT_EQ(media_type("/index.html"), "text/html");
  EXPECT_EQ(media_type("/assets/index-Ab12.js"), "text/javascript");
  EXPECT_EQ(media_type("/assets/index-Cd34.css"), "text/css");
  EXPECT_EQ(media_type("/assets/sql-wasm-Ef56.wasm"), "application/wasm");
  EXPECT_EQ(media_type("/assets/blob"), "application/octet-stream");
}

// In the first policy, script-src is added after the others with 'self' before the hashes. In the
// second, the existing script-src gets the hashes appended.
TEST(ServedPolicy, ScriptHashesJoinTheSourcesScriptsFallBackOn) {
  const std::array<std::string_view, 2> hashes = {"'sha256-AAA='", "'sha256-BBB='"};
  EXPECT_EQ(served_policy("default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:", hashes),
            "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; "
            "script-src 'self' 'sha256-AAA=' 'sha256-BBB='");
  EXPECT_EQ(served_policy("default-src 'none'; script-src 'self'", hashes),
            "default-src 'none'; script-src 'self' 'sha256-AAA=' 'sha256-BBB='");
}

TEST(OwnPage, OnlyOurSchemeAndHostAreOurs) {
  EXPECT_EQ(own_page_uri("index.html"), "bramloft://app/index.html");
  EXPECT_TRUE(is_own_page("bramloft://app/index.html"));
  EXPECT_TRUE(is_own_page("bramloft://app/"));
  // Each foreign URI differs in one part: the scheme, the exact host, a user part, a port, no
  // hierarchical form, or no URI at all. A null pointer must be refused too.
  for (const char* foreign : {"https://app/index.html", "bramloft://app.evil/index.html", "bramloft://evil@app/",
                              "bramloft://app:8080/", "about:blank", "not a uri", static_cast<const char*>(nullptr)})
    EXPECT_FALSE(is_own_page(foreign)) << (foreign ? foreign : "null");
}

}  // namespace
