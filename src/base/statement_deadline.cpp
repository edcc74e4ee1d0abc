#include "base/statement_deadline.h"

#include <fmt/format.h>

namespace {

// Virtual-machine steps between two looks at the clock: a few microseconds of work, so that a
// statement is stopped close to its time while the clock costs nothing measurable.
constexpr int kStepsBetweenChecks = 1000;

}  // namespace

StatementDeadline::Timing::Timing(StatementDeadline& deadline) : deadline_(deadline) {
  deadline_.due_ = Clock::now() + deadline_.limit_;
}

StatementDeadline::Timing::~Timing() { deadline_.due_ = Clock::time_point::max(); }

StatementDeadline::StatementDeadline(sqlite3* db, std::chrono::milliseconds limit) : db_(db), limit_(limit) {
  sqlite3_progress_handler(db_, kStepsBetweenChecks, on_progress, this);
}

StatementDeadline::~StatementDeadline() { sqlite3_progress_handler(db_, 0, nullptr, nullptr); }

int StatementDeadline::on_progress(void* self) {
  auto& deadline = *static_cast<StatementDeadline*>(self);
  if (deadline.due_ == Clock::time_point::max() || Clock::now() < deadline.due_) return 0;
  deadline.stopped_ = true;
  return 1;
}

std::string seconds_text(std::chrono::milliseconds limit) {
  return fmt::format("{:g} seconds", std::chrono::duration<double>(limit).count());
}
