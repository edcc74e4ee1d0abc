#include "config/app_config.h"

namespace {

constexpr const char* kProductName = "Bramloft";
constexpr const char* kVersion = "0.1.0";
constexpr const char* kIdentifier = "com.bramloft.app";

// The shell's command channel is a script message handler, which the policy does not govern;
// connections otherwise stay on the page's own origin.
constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; connect-src 'self'";

WindowConfig main_window() {
  return {.label = "main", .page = "index.html", .title = kProductName,
          .width = 1360, .height = 860, .min_width = 960, .min_height = 600};
}

}  // namespace

ShellContext build_app_context(EmbeddedFiles assets) {
  return ShellContext{
      .config = {.product_name = kProductName, .version = kVersion, .identifier = kIdentifier,
                 .windows = {main_window()}, .content_security_policy = kContentSecurityPolicy},
      .window_icons = window_icons(),
      .assets = assets,
      .permission_authority = resolve_main_window_grant({program_manifest(), dialog_manifest()}),
  };
}
