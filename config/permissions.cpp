/*
 * Builds the program's and the dialog facility's command manifests and turns the fixed grant to
 * window "main" into tables of allowed and denied command names, which is_permitted then looks up.
 * build_app_context hands both manifests to resolve_main_window_grant once. The grant's references
 * find manifests by their name field, so a list without "sorvik" or "dialog" throws. No reference
 * reaches the program's deny entries, and the entries it does reach deny nothing, so the denied
 * table stays empty.
 */
#include "config/permissions.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace {

constexpr std::string_view kMainWindow = "main";

// The program's commands in the order "allow-sorvik" lists them.
constexpr std::array<std::string_view, 35> kProgramCommands = {
    "db_query",        "db_run",          "db_exec",           "db_batch",           "import_rows",
    "db_migrate",      "db_path",         "meta_set",          "meta_del",           "open_failure",
    "soak_count",      "bench_mode",      "import_qif_file",   "import_stage_file",  "import_preview_page",
    "import_set_include", "import_commit", "import_discard",   "bench_input",        "bench_report",
    "perf_log",        "pick_path",       "write_text_file",   "https_request",      "secret_get",
    "secret_set",      "secret_clear",    "qm_snapshot",       "discard_temp",       "db_switch",
    "recent_files",    "ensure_daily_backup", "pre_import_backup", "list_backups",   "restore_backup",
};

// "db_query" -> "db-query".
std::string dashed(std::string_view command) {
  std::string id(command);
  std::replace(id.begin(), id.end(), '_', '-');
  return id;
}

void add(PermissionManifest& manifest, PermissionEntry entry) {
  // The key is copied out before the entry is moved in. An identifier already in the map keeps its
  // first entry.
  auto id = entry.identifier;
  manifest.permissions.emplace(std::move(id), std::move(entry));
}

// The permissions a grant's reference names: one permission, or a manifest's default set.
std::vector<const PermissionEntry*> expand(const std::vector<PermissionManifest>& manifests, std::string_view ref) {
  // Splits at the first colon: "dialog:default" gives manifest "dialog" and permission "default".
  // Without a colon, both halves are the whole reference, and the check below throws.
  const auto colon = ref.find(':');
  const auto manifest_name = ref.substr(0, colon);
  const auto permission = ref.substr(colon + 1);
  auto manifest = std::find_if(manifests.begin(), manifests.end(), [&](const auto& m) { return m.name == manifest_name; });
  if (colon == std::string_view::npos || manifest == manifests.end())
    throw std::logic_error("grant names an unknown manifest: " + std::string(ref));
  std::vector<std::string> ids;
  if (permission == "default")
    ids = manifest->default_set;
  else
    ids.emplace_back(permission);
  std::vector<const PermissionEntry*> entries;
  // at throws std::out_of_range for a permission the manifest does not hold, including a name in a
  // default set.
  for (const auto& id : ids) entries.push_back(&manifest->permissions.at(id));
  return entries;
}

bool matches(const CommandGrant& grant, const Caller& caller) {
  // A grant for local pages never matches a remote page, whatever its labels.
  if (grant.origin != caller.origin) return false;
  auto has = [](const std::vector<std::string>& patterns, std::string_view label) {
    return std::find(patterns.begin(), patterns.end(), label) != patterns.end();
  };
  return has(grant.webview_patterns, caller.webview_label) || has(grant.window_patterns, caller.window_label);
}

// The transparent comparator lets a string_view command be looked up without building a string. A
// command with no entry matches nothing.
bool any_match(const std::map<std::string, std::vector<CommandGrant>, std::less<>>& table, std::string_view command,
               const Caller& caller) {
  auto it = table.find(command);
  return it != table.end() &&
         std::any_of(it->second.begin(), it->second.end(), [&](const auto& grant) { return matches(grant, caller); });
}

}  // namespace

PermissionManifest program_manifest() {
  PermissionManifest manifest{.name = "sorvik", .default_set = {}, .permissions = {}};
  PermissionEntry all{.identifier = "allow-sorvik", .commands_allowed = {}, .commands_denied = {}};
  for (auto command : kProgramCommands) {
    all.commands_allowed.emplace_back(command);
    // Each command gets its own allow and deny entry: "import_commit" yields "allow-import-commit"
    // and "deny-import-commit".
    add(manifest, {.identifier = "allow-" + dashed(command), .commands_allowed = {std::string(command)}, .commands_denied = {}});
    add(manifest, {.identifier = "deny-" + dashed(command), .commands_allowed = {}, .commands_denied = {std::string(command)}});
  }
  // Added last, once it holds all 35 commands. The default set is empty, so "sorvik:default" would
  // grant nothing.
  add(manifest, std::move(all));
  return manifest;
}

PermissionManifest dialog_manifest() {
  PermissionManifest manifest{.name = "dialog", .default_set = {"allow-alert", "allow-confirm"}, .permissions = {}};
  add(manifest, {.identifier = "allow-alert", .commands_allowed = {std::string(kDialogAlert)}, .commands_denied = {}});
  add(manifest, {.identifier = "allow-confirm", .commands_allowed = {std::string(kDialogConfirm)}, .commands_denied = {}});
  return manifest;
}

PermissionAuthority resolve_main_window_grant(const std::vector<PermissionManifest>& manifests) {
  // One grant, copied into every command's list: local pages in the window labelled "main".
  const CommandGrant grant{.origin = PageOrigin::local, .window_patterns = {std::string(kMainWindow)}, .webview_patterns = {}};
  PermissionAuthority authority;
  for (std::string_view ref : {"sorvik:allow-sorvik", "dialog:default"}) {
    for (const PermissionEntry* entry : expand(manifests, ref)) {
      for (const auto& command : entry->commands_allowed) authority.allowed[command].push_back(grant);
      for (const auto& command : entry->commands_denied) authority.denied[command].push_back(grant);
    }
  }
  return authority;
}

bool is_permitted(const PermissionAuthority& authority, std::string_view command, const Caller& caller) {
  // Deny wins over allow, and a command missing from the allowed table is refused. "db_query" from
  // a local page in "main" passes; the same call from a remote page does not.
  return !any_match(authority.denied, command, caller) && any_match(authority.allowed, command, caller);
}
