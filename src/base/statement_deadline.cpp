#include "base/statement_deadline.h"

#include <utility>

#include <fmt/format.h>

namespace {

// Virtual-machine steps between two looks at the clock: a few microseconds of work, so that a
// statement is stopped close to its time while the clock costs nothing measurable.
constexpr int kStepsBetweenChecks = 1000;

// The deadline whose Timing runs on this thread: statements step on the thread that runs them.
thread_local StatementDeadline* timed_here = nullptr;

}  // namespace

StatementDeadline::Timing::Timing(StatementDeadline& deadline)
    : deadline_(deadline), outer_(std::exchange(timed_here, &deadline)) {
  deadline_.due_ = Clock::now() + deadline_.limit_;
}

StatementDeadline::Timing::~Timing() {
  deadline_.due_ = Clock::time_point::max();
  timed_here = outer_;
}

StatementDeadline::StatementDeadline(sqlite3* db, std::chrono::milliseconds limit) : db_(db), limit_(limit) {
  sqlite3_progress_handler(db_, kStepsBetweenChecks, on_progress, this);
}

StatementDeadline::~StatementDeadline() { sqlite3_progress_handler(db_, 0, nullptr, nullptr); }

bool StatementDeadline::past_due() {
  if (due_ == Clock::time_point::max() || Clock::now() < due_) return false;
  stopped_ = true;
  return true;
}

int StatementDeadline::on_progress(void* self) { return static_cast<StatementDeadline*>(self)->past_due() ? 1 : 0; }

bool StatementDeadline::due(sqlite3* db) { return timed_here != nullptr && timed_here->db_ == db && timed_here->past_due(); }

std::string seconds_text(std::chrono::milliseconds limit) {
  return fmt::format("{:g} seconds", std::chrono::duration<double>(limit).count());
}
