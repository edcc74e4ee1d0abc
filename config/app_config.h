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

struct AppSettings {
  std::string product_name;
  std::string version;
  std::string identifier;  // names the application data folder
  std::vector<WindowConfig> windows;
  std::string content_security_policy;
};

struct ShellContext {
  AppSettings config;
  EmbeddedFiles window_icons;  // the package icons, also set on the window
  EmbeddedFiles assets;
  PermissionAuthority permission_authority;  // resolved from the program's and the dialog facility's manifests
};

// The program's context around the embedded asset table that main hands in.
ShellContext build_app_context(EmbeddedFiles assets);
