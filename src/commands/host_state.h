// The host's managed states, created once by the set-up hook and shared by every command:
// the database state, the start-up open failure, the stage slot, the online services' turn and
// the save dialog's grant, the paths and the Quicken snapshots handed out.
// Each changing field has its own lock; no code holds two DbState locks at once.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "base/connection.h"
#include "base/guarded.h"
#include "commands/answer_limit.h"
#include "commands/statement_limit.h"
#include "data_files/issued_snapshots.h"
#include "data_files/lock_file.h"
#include "data_files/start_notices.h"
#include "fast_import/commit_result.h"
#include "fast_import/stage_slot.h"
#include "services/https_request.h"

struct DbState {
  std::filesystem::path recent_json;
  // The program's own folder, where recent_json is: notices for the next start, and books written
  // back where their own folder takes them no more. Empty in tools and tests: nothing is kept there.
  std::filesystem::path app_data_dir;
  Guarded<Connection> conn;
  Guarded<std::filesystem::path> current_path;
  Guarded<std::optional<LockFile>> lock_file;
  // How long each of the page's statements, a migration and an import commit may run; only test
  // tools set others.
  std::chrono::milliseconds statement_limit = kPageStatementLimit;
  std::chrono::milliseconds migration_limit = kMigrationLimit;
  std::chrono::milliseconds import_limit = kImportCommitLimit;
  // The largest answer of db_query, in bytes; only test tools set another.
  std::size_t answer_limit = kAnswerLimit;
};

struct FailedOpen {
  std::string failed_path;
  std::string failed_message;
};

struct OpenFailure {
  Guarded<std::optional<FailedOpen>> record;
};

// HTTPS requests and keyring calls run as tasks; each kind takes its own turn, so that requests
// run one at a time, as the page sends them, and keyring calls too, while a keyring call never
// waits behind a slow server. Neither holds any other lock of the host.
struct ServiceTurn {
  std::mutex https_turn;
  std::mutex keyring_turn;
  // The program's settings; only test tools give other trust roots (never the environment).
  HttpsSettings https = https_settings();
};

// The file the save dialog last returned to the page: the only file write_text_file may write,
// once. Set by pick_path in save mode, taken by write_text_file, dropped when the page reloads.
struct SaveGrant {
  std::string text;             // the path as the page received it
  std::filesystem::path path;   // the path as the dialog chose it
};

// The file dialog: one at a time, its answer for the page that asked. Each load of the page is
// counted, so that a dialog answered after a reload (a switch of data file) answers nothing.
struct FileDialogTurn {
  std::atomic<bool> open = false;
  std::atomic<std::uint64_t> page_loads = 0;
};

// An import the person pressed Import for, as the host knows of it: from the backup made before it,
// and from its first rows in the page's open transaction (commands/import_being_written.h).
struct PageImport {
  PageImport(const std::filesystem::path& folder, std::string_view text) : work(folder, text) {}
  UnfinishedWork work;
  // Its rows are being written in the page's open transaction: the end of a staged import is
  // another import's, not its own.
  bool in_transaction = false;
};

struct HostStates {
  DbState db;
  OpenFailure fail;
  StageSlot stage;
  ServiceTurn services;
  Guarded<std::optional<SaveGrant>> save_grant;
  FileDialogTurn file_dialog;
  // The paths of files the host handed to the page in this run (commands/handed_paths.h).
  Guarded<std::set<std::string>> handed_paths;
  Guarded<IssuedSnapshots> snapshots;
  // The import pressed or being written by the page, if any.
  Guarded<std::optional<PageImport>> page_import;
};
