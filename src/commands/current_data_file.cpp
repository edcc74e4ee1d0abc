#include "commands/current_data_file.h"

#include <fmt/format.h>

#include "commands/import_being_written.h"
#include "data_files/change_in_progress.h"
#include "data_files/close_data_file.h"
#include "data_files/copy_trouble.h"
#include "data_files/daily_backup.h"
#include "data_files/data_file_paths.h"
#include "data_files/gone_file_rescue.h"
#include "data_files/open_file_family.h"
#include "data_files/path_text.h"
#include "data_files/recent_files.h"
#include "data_files/start_notices.h"
#include "data_files/switch_data_file.h"
#include "data_files/vacuum_into.h"
#include "fast_import/staged_preview.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kChooseAnotherPlace =
    "Choose another place to keep them? If you cancel, the window stays open, with your books in it.";

// Where the page's commands run between the gone file's close and the copy's open: a database
// with nothing in it.
Connection empty_database(ConnectionGuard install_guard) {
  sqlite3* raw = nullptr;
  sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr);
  Connection conn;
  conn.db.reset(raw);
  install_guard(conn);
  return conn;
}

// The path the open file was opened by: where the person last had it.
fs::path opened_as(const Connection& conn) { return conn.hold() ? conn.hold()->path() : fs::path(); }

std::string gone_file_words(const fs::path& old) {
  return fmt::format("The data file {} was deleted or moved to another disk while it was open", path_text(old));
}

// Tells the next start where the books of the gone file `old` were written; `not_beside` is why
// not back into its own folder, when they could not be.
void tell_rescued(const DbState& db, const fs::path& old, const fs::path& rescued,
                  const std::optional<std::string>& not_beside) {
  const std::string where = fmt::format("into the folder {} under the name {}", path_text(rescued.parent_path()),
                                        path_text(rescued.filename()));
  leave_start_notice(db.app_data_dir,
                     not_beside ? fmt::format("{}, and its books could not be written back into its folder ({}). When "
                                              "it was closed, they were written {}.",
                                              gone_file_words(old), *not_beside, where)
                                : fmt::format("{}. When it was closed, its books were written {}.", gone_file_words(old),
                                              where));
}

// Closes `conn` where nobody can be asked where to keep the books of a file with no name left (a
// switch, the end of the process): they are written back beside its path, else into the program's
// own folder, and the next start is told where, or that they could not be kept. Answers where.
std::optional<fs::path> close_rescuing(const DbState& db, Connection& conn, GoneBooks gone) {
  const fs::path old = opened_as(conn);
  auto closed = close_data_file(conn, gone);
  if (closed) {
    if (*closed) tell_rescued(db, old, **closed, std::nullopt);
    return *closed;
  }
  std::optional<fs::path> rescued;
  std::string elsewhere = "the program has no folder of its own";
  if (!db.app_data_dir.empty()) {
    auto written = rescue_gone_file(conn, db.app_data_dir);
    if (written) rescued = *written;
    else elsewhere = written.error();
  }
  if (rescued) tell_rescued(db, old, *rescued, closed.error());
  else
    leave_start_notice(db.app_data_dir,
                       fmt::format("{}, and when it was closed its books could not be written back into its folder "
                                   "({}), nor into {} ({}): what was saved in it may be lost.",
                                   gone_file_words(old), closed.error(), path_text(db.app_data_dir), elsewhere));
  close_data_file(conn, GoneBooks::copied);
  return rescued;
}

// The question of the person for a place to keep the books of `conn`'s file, which has no name left.
BooksNotKept books_not_kept(const Connection& conn, std::string words) {
  return BooksNotKept{std::move(words),
                      PickPathRequest{"save", "Keep your books", {"sorvik"}, path_text(opened_as(conn).filename()), {}}};
}

}  // namespace

void make_current(HostStates& states, const fs::path& path, OpenedDb opened, GoneBooks gone) {
  std::optional<fs::path> rescued;
  {
    // Closing the old connection ends its temporary tables, and with them the undo history. A
    // staged import was matched against the old file (its accounts, its duplicates): it goes too,
    // while the connection lock keeps a staging of the old file from putting one back; and an
    // import pressed for the old file is written into it no more.
    auto conn = states.db.conn.lock();
    rescued = close_rescuing(states.db, *conn, gone);
    *conn = std::move(opened.conn);
    discard_stage(states.stage);
    page_import_closed(states);
  }
  *states.db.current_path.lock() = path;
  *states.db.lock_file.lock() = std::move(opened.lock);
  *states.fail.record.lock() = std::nullopt;
  // The rescued books come right after the new file in the recent list.
  if (rescued) add_recent_file(states.db.recent_json, path_text(*rescued));
  add_recent_file(states.db.recent_json, path_text(path));
}

std::expected<void, std::string> check_outside_current_file(HostStates& states, const fs::path& target) {
  const fs::path current = *states.db.current_path.lock();
  const auto hold = states.db.conn.lock()->hold();
  // After a failed start the current path names the file that failed to open, and the scratch
  // file is the one open: the failed file is no more the host's than any other.
  const bool scratch_open = hold && !hold->reached_by(current) && hold->reached_by(hold->path());
  if (scratch_open) return check_outside_open_file_family(target, hold->path());
  // Once its path no longer leads to the open file, that path is free for a copy of it.
  return check_outside_open_file_family(target, current, !hold || hold->reached_by(current));
}

std::expected<void, BooksNotKept> close_current_data_file(HostStates& states) {
  finish_daily_backups();
  auto conn = states.db.conn.try_lock();
  if (!conn) return {};
  const fs::path old = opened_as(**conn);
  auto closed = close_data_file(**conn);
  if (!closed)
    return std::unexpected(books_not_kept(
        **conn, fmt::format("{}, and its books cannot be written back into its folder: {}. {}", gone_file_words(old),
                            closed.error(), kChooseAnotherPlace)));
  if (*closed) {
    tell_rescued(states.db, old, **closed, std::nullopt);
    // The next start opens the rescued books: the recent list's first file that is there.
    add_recent_file(states.db.recent_json, path_text(**closed));
  }
  return {};
}

std::expected<void, BooksNotKept> keep_books_at(HostStates& states, const fs::path& path) {
  auto outside = check_outside_current_file(states, path);
  {
    auto conn = states.db.conn.lock();
    if (conn->get() == nullptr) return {};
    if (!outside) return std::unexpected(books_not_kept(*conn, fmt::format("{} {}", outside.error(), kChooseAnotherPlace)));
    auto copied = vacuum_into(*conn, path);
    if (copied && *copied == CopyOutcome::already_there) copied = std::unexpected(std::string("another file has that name"));
    if (!copied)
      return std::unexpected(books_not_kept(*conn, fmt::format("Your books could not be written to {}: {}. {}",
                                                               path_text(path), copied.error(), kChooseAnotherPlace)));
    close_data_file(*conn, GoneBooks::copied);
  }
  add_recent_file(states.db.recent_json, path_text(path));
  return {};
}

void close_data_file_at_exit(HostStates& states) {
  finish_daily_backups();
  page_import_left(states);
  wait_for_unfinished_work(kUnfinishedWorkAtExit);
  auto conn = states.db.conn.try_lock();
  if (!conn) return;
  // The next start opens the rescued books: the recent list's first file that is there.
  if (auto rescued = close_rescuing(states.db, **conn, GoneBooks::rescue))
    add_recent_file(states.db.recent_json, path_text(*rescued));
}

std::expected<void, std::string> save_copy_in_place_of_gone_file(HostStates& states, const fs::path& path,
                                                                 ConnectionGuard install_guard) {
  {
    auto conn = states.db.conn.lock();
    if (auto idle = no_change_in_progress(*conn); !idle) return idle;
    if (anything_at(path)) return std::unexpected(std::string(kNameTakenMessage));
    auto copied = vacuum_into(*conn, path);
    if (!copied) return std::unexpected(copy_not_made_text(kTheCopy, copied.error()));
    if (*copied == CopyOutcome::already_there) return std::unexpected(std::string(kNameTakenMessage));
    close_data_file(*conn, GoneBooks::copied);
    *conn = empty_database(install_guard);
    discard_stage(states.stage);
  }
  *states.db.lock_file.lock() = std::nullopt;
  auto opened = open_data_file(path, install_guard);
  if (!opened)
    return std::unexpected(fmt::format(
        "Your books were copied to {}, but the copy could not be opened ({}). Open it with File › Open.",
        path_text(path), opened.error()));
  make_current(states, path, std::move(*opened), GoneBooks::copied);
  return {};
}
