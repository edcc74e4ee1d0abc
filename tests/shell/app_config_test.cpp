/*
 * Checks the context built from an empty embedded-file table: its one main window, its settings
 * and icons, the permission manifest's allow and deny entries for each command, and which callers
 * the permission authority lets through. All the cases share one context, built on first use.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "config/app_config.h"

namespace {

const ShellContext& context() {
  // A function-local static, so the context is built once for the whole test binary and every test
  // reads the same one.
  static const ShellContext built = build_app_context(EmbeddedFiles{});
  return built;
}

TEST(AppConfig, OneMainWindowAndTheConfiguredPolicy) {
  const AppSettings& config = context().config;
  EXPECT_EQ(config.identifier, "com.bramloft.app");
  // ASSERT rather than EXPECT stops the test before front() is called on an empty list.
  ASSERT_EQ(config.windows.size(), 1u);
  const WindowConfig& main = config.windows.front();
  EXPECT_EQ(main.label, "main");
  EXPECT_EQ(main.page, "index.html");
  EXPECT_EQ(main.title, "Bramloft");
  EXPECT_EQ(std::tie(main.width, main.height, main.min_width, main.min_height), std::make_tuple(1360, 860, 960, 600));
  // Only the head is pinned: the connect-src sources that follow are not checked here.
  EXPECT_TRUE(config.content_security_policy.starts_with(
      "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; connect-src"));
  EXPECT_EQ(config.version, "0.1.0");
  EXPECT_FALSE(context().window_icons.files.empty());
}

TEST(Permissions, EveryCommandHasOneAllowAndOneDenyPermission) {
  const PermissionManifest manifest = program_manifest();
  // 35 commands, each with its own allow- and deny- entry, plus allow-sorvik itself: 35 × 2 + 1 =
  // 71.
  EXPECT_EQ(manifest.permissions.size(), 71u);
  EXPECT_EQ(manifest.permissions.at("allow-sorvik").commands_allowed.size(), 35u);
  for (const auto& command : manifest.permissions.at("allow-sorvik").commands_allowed) {
    std::string id = command;
    // Permission ids use hyphens where command names use underscores: "db_query" is granted by
    // "allow-db-query".
    std::replace(id.begin(), id.end(), '_', '-');
    EXPECT_EQ(manifest.permissions.at("allow-" + id).commands_allowed, std::vector{command});
    EXPECT_EQ(manifest.permissions.at("deny-" + id).commands_denied, std::vector{command});
  }
}

TEST(Permissions, TheMainWindowsOwnPagesReachTheGrantedCommandsOnly) {
  const PermissionAuthority& authority = context().permission_authority;
  const Caller main{"main", "main", PageOrigin::local};
  EXPECT_TRUE(is_permitted(authority, "db_query", main));
  EXPECT_TRUE(is_permitted(authority, "import_qif_file", main));
  EXPECT_TRUE(is_permitted(authority, kDialogConfirm, main));
  EXPECT_TRUE(is_permitted(authority, kDialogAlert, main));
  // Each refusal changes one thing from the main caller: another name, other letter case or a
  // remote origin.
  EXPECT_FALSE(is_permitted(authority, "db_query", Caller{"other", "other", PageOrigin::local}));
  EXPECT_FALSE(is_permitted(authority, "db_query", Caller{"Main", "Main", PageOrigin::local}));
  EXPECT_FALSE(is_permitted(authority, "db_query", Caller{"main", "main", PageOrigin::remote}));
  EXPECT_FALSE(is_permitted(authority, "no_such_command", main));
  EXPECT_FALSE(is_permitted(authority, "DB_QUERY", main));
  EXPECT_TRUE(authority.denied.empty());
}

}  // namespace
