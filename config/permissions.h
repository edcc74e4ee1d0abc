// Command permissions: the program's manifest (an allow and a deny permission per command and
// "allow-sorvik" for all of them), the dialog facility's manifest, and the one grant to the
// window "main" resolved into a table of allowed command names. Nothing changes at run time.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct PermissionEntry {
  std::string identifier;
  std::vector<std::string> commands_allowed;
  std::vector<std::string> commands_denied;
};

struct PermissionManifest {
  std::string name;                      // how a grant refers to it: "<name>:<permission>"
  std::vector<std::string> default_set;  // what "<name>:default" expands to
  std::map<std::string, PermissionEntry> permissions;
};

// Where the calling page came from: the application's own embedded pages, or anything else.
enum class PageOrigin { local, remote };

struct CommandGrant {
  PageOrigin origin = PageOrigin::local;
  std::vector<std::string> window_patterns;
  std::vector<std::string> webview_patterns;
};

struct PermissionAuthority {
  std::map<std::string, std::vector<CommandGrant>, std::less<>> allowed;
  std::map<std::string, std::vector<CommandGrant>, std::less<>> denied;
};

struct Caller {
  std::string_view window_label;
  std::string_view webview_label;
  PageOrigin origin;
};

// The dialog facility's commands, called by the shell's own replacements of alert and confirm.
inline constexpr std::string_view kDialogAlert = "dialog:alert";
inline constexpr std::string_view kDialogConfirm = "dialog:confirm";

PermissionManifest program_manifest();
PermissionManifest dialog_manifest();

// Resolves the grant to the window "main" (the program's "allow-sorvik" and the dialog
// facility's default set, own pages only) against the given manifests.
PermissionAuthority resolve_main_window_grant(const std::vector<PermissionManifest>& manifests);

// True when a grant of the command matches the caller and no deny does. Patterns hold no
// wildcards: a pattern matches the one label equal to it.
bool is_permitted(const PermissionAuthority& authority, std::string_view command, const Caller& caller);
