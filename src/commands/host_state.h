// The host's managed states, created once by the set-up hook and shared by every command:
// the database state, the start-up open failure and the stage slot. Each changing field has
// its own lock; no code holds two DbState locks at once.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "base/connection.h"
#include "base/guarded.h"
#include "data_files/lock_file.h"
#include "fast_import/stage_slot.h"

struct DbState {
  std::filesystem::path recent_json;
  Guarded<Connection> conn;
  Guarded<std::filesystem::path> current_path;
  Guarded<std::optional<LockFile>> lock_file;
};

struct FailedOpen {
  std::string failed_path;
  std::string failed_message;
};

struct OpenFailure {
  Guarded<std::optional<FailedOpen>> record;
};

struct HostStates {
  DbState db;
  OpenFailure fail;
  StageSlot stage;
};
