// A time limit on the statements of one connection: while a deadline lives, SQLite's progress
// handler stops a timed statement that runs past its time, and the statement fails as interrupted
// (SQLITE_INTERRUPT; a stopped write inside an explicit transaction rolls the whole transaction
// back, as SQLite does for every interrupt). Only what runs inside a Timing is timed, from the
// Timing's start: one statement, or every statement of one call together; the handler is gone once
// the deadline ends, so other users of the connection never meet it. Only under the connection's lock.
#pragma once

#include <chrono>
#include <string>

#include <sqlite3.h>

class StatementDeadline {
 public:
  using Clock = std::chrono::steady_clock;

  // Times what runs from its creation to its end against one limit.
  class [[nodiscard]] Timing {
   public:
    explicit Timing(StatementDeadline& deadline);
    ~Timing();
    Timing(const Timing&) = delete;
    Timing& operator=(const Timing&) = delete;

   private:
    StatementDeadline& deadline_;
    StatementDeadline* outer_;
  };

  StatementDeadline(sqlite3* db, std::chrono::milliseconds limit);
  ~StatementDeadline();
  StatementDeadline(const StatementDeadline&) = delete;
  StatementDeadline& operator=(const StatementDeadline&) = delete;

  std::chrono::milliseconds limit() const { return limit_; }
  // True once the handler has stopped a statement.
  bool stopped() const { return stopped_; }

  // For a function whose one call runs long (SQLite looks at the clock only between steps): true,
  // and the statement counts as stopped, when a Timing of `db` running on this thread is past its
  // time. The function then fails its call as interrupted.
  static bool due(sqlite3* db);

 private:
  static int on_progress(void* self);
  bool past_due();

  sqlite3* db_;
  std::chrono::milliseconds limit_;
  Clock::time_point due_ = Clock::time_point::max();
  bool stopped_ = false;
};

// A limit as the messages say it: "60 seconds", "0.1 seconds".
std::string seconds_text(std::chrono::milliseconds limit);
