// The compiled-in application configuration: who the program is, its one window and the page
// it loads, the page's content-security policy, the icons and the command permissions. Built
// from constants once per process, before any window exists; read-only afterwards.
#pragma once

#include <string>
#include <vector>

#include "config/embedded_files.h"
#include "config/permissions.h"

struct WindowConfig {
  std::string label;
  std::string page;  // a path of the embedded pages
  std::string title;
  int width = 0, height = 0;
  int min_width = 0, min_height = 0;
};

struct SemanticVersion {
  int major = 0, minor = 0, patch = 0;
  std::string pre_release, build;
};

struct AppSettings {
  std::string product_name;
  std::string version;
  std::string identifier;  // names the application data folder
  std::vector<WindowConfig> windows;
  std::string content_security_policy;
};

struct PackageIdentity {
  std::string name;
  SemanticVersion version;
  std::string package_name;
};

struct ShellContext {
  AppSettings config;
  PackageIdentity package;
  EmbeddedFiles window_icons;  // the package icons, also set on the window
  EmbeddedFiles assets;
  std::vector<PermissionManifest> permission_manifests;
  PermissionAuthority permission_authority;
};

// The program's context around the embedded asset table that main hands in.
ShellContext build_app_context(EmbeddedFiles assets);

// "0.1.0", "1.2.3-beta.1+build.5". Throws std::invalid_argument on anything else.
SemanticVersion parse_semantic_version(const std::string& text);
