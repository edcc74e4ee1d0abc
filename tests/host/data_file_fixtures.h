// Real data files for host tests: written through SQLite, optionally with a schema version,
// or damaged on purpose.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <set>
#include <string>

#include "base/connection.h"
#include "base/statement.h"
#include "commands/host_state.h"
#include "data_files/foreign_database.h"
#include "data_files/open_data_file.h"
#include "sql_guard/page_guard.h"

// Runs a script on a test connection; a failure fails the test.
inline void exec_script(sqlite3* db, const std::string& sql) {
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  ASSERT_EQ(rc, SQLITE_OK) << (err ? err : "");
}

inline void exec_script(const Connection& conn, const std::string& sql) { exec_script(conn.get(), sql); }

// The tables that make a database a data file (foreign_database.h), each with one column.
inline std::string data_file_tables_sql() {
  std::string sql;
  for (auto name : kDataFileTables) sql += "CREATE TABLE " + std::string(name) + "(id INTEGER PRIMARY KEY);";
  return sql;
}

// A closed data file with a table t of 2,000 rows (several pages, from page 2 on), the tables of a
// data file after it, and the given user_version.
inline void write_data_file(const std::filesystem::path& path, int user_version) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  exec_script(db,
           "CREATE TABLE t(x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
           "INSERT INTO t SELECT printf('%050d', i) FROM n;" + data_file_tables_sql() + "PRAGMA user_version = " +
               std::to_string(user_version) + ";");
  sqlite3_close(db);
}

// What a count query answers on a closed data file, opened read-only; -1 when it cannot be read.
inline std::int64_t count_in(const std::filesystem::path& file, const char* query) {
  sqlite3* db = nullptr;
  std::int64_t n = -1;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) n = query_int(db, query).value_or(-1);
  sqlite3_close_v2(db);
  return n;
}

// Overwrites part of a table page, so that the file still opens but fails its quick_check.
inline void damage_table_page(const std::filesystem::path& path) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(4096 * 5 + 10);
  f << std::string(200, '\xff');
}

inline void write_text(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names of the entries of a folder.
inline std::set<std::string> names_in(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// Sets or unsets an environment variable for one test and restores it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Makes `path` the current data file of `states`, as the set-up hook would.
inline void use_data_file(HostStates& states, const std::filesystem::path& path,
                          const std::filesystem::path& recent_json) {
  auto opened = open_data_file(path, install_page_guard);
  ASSERT_TRUE(opened) << opened.error();
  states.db.recent_json = recent_json;
  *states.db.conn.lock() = std::move(opened->conn);
  *states.db.current_path.lock() = path;
  *states.db.lock_file.lock() = std::move(opened->lock);
}

// Runs `call` on a thread of its own and answers its result; nothing when the call was still
// waiting on the FIFO `fifo` after 10 s (a blocking open of a FIFO waits for a writer forever):
// the FIFO is then opened for writing and closed, which frees the call, so the test ends.
template <class Call>
auto unless_it_waits_on(const std::filesystem::path& fifo, Call call) -> std::optional<decltype(call())> {
  auto running = std::async(std::launch::async, call);
  if (running.wait_for(std::chrono::seconds(10)) == std::future_status::ready) return running.get();
  int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) ::close(fd);
  running.wait();
  return std::nullopt;
}

// The name of a case of a table whose rows have a `label`, for INSTANTIATE_TEST_SUITE_P: the label's
// letters and digits.
struct LabelledCaseName {
  template <class Info>
  std::string operator()(const Info& info) const {
    std::string name;
    for (const char* c = info.param.label; *c != '\0'; ++c)
      if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
  }
};
