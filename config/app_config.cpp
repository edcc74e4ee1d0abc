#include "config/app_config.h"

#include <charconv>
#include <stdexcept>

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

int parse_number(std::string_view part, const std::string& text) {
  int value = 0;
  auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  if (part.empty() || ec != std::errc() || end != part.data() + part.size())
    throw std::invalid_argument("not a semantic version: " + text);
  return value;
}

}  // namespace

SemanticVersion parse_semantic_version(const std::string& text) {
  SemanticVersion version;
  std::string_view rest = text;
  if (auto plus = rest.find('+'); plus != std::string_view::npos) {
    version.build = rest.substr(plus + 1);
    rest = rest.substr(0, plus);
  }
  if (auto dash = rest.find('-'); dash != std::string_view::npos) {
    version.pre_release = rest.substr(dash + 1);
    rest = rest.substr(0, dash);
  }
  auto first = rest.find('.');
  auto second = first == std::string_view::npos ? first : rest.find('.', first + 1);
  if (second == std::string_view::npos) throw std::invalid_argument("not a semantic version: " + text);
  version.major = parse_number(rest.substr(0, first), text);
  version.minor = parse_number(rest.substr(first + 1, second - first - 1), text);
  version.patch = parse_number(rest.substr(second + 1), text);
  return version;
}

ShellContext build_app_context(EmbeddedFiles assets) {
  std::vector<PermissionManifest> manifests{program_manifest(), dialog_manifest()};
  auto authority = resolve_main_window_grant(manifests);
  return ShellContext{
      .config = {.product_name = kProductName, .version = kVersion, .identifier = kIdentifier,
                 .windows = {main_window()}, .content_security_policy = kContentSecurityPolicy},
      .package = {.name = kProductName, .version = parse_semantic_version(kVersion), .package_name = "bramloft"},
      .window_icons = window_icons(),
      .assets = assets,
      .permission_manifests = std::move(manifests),
      .permission_authority = std::move(authority),
  };
}
