// The work of the staging command: read, parse and stage a QIF file under the connection lock,
// then put the staged import into the stage slot in place of the previous one.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "base/connection.h"
#include "base/guarded.h"
#include "fast_import/qif_date_order.h"
#include "fast_import/stage_import.h"
#include "fast_import/stage_slot.h"

// Takes the connection lock for the whole run and the slot's lock only at the end. A path that
// is no regular file is refused before the connection lock is taken. On failure the slot is untouched.
std::expected<StageSummary, std::string> stage_file(Guarded<Connection>& db, StageSlot& slot, const std::string& path,
                                                    QifDateOrder order, const ImportProgressSink& progress);
