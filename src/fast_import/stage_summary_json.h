// The staging summary as a JSON object: the answer of import_stage_file, and the summary of the
// native benchmark's QIF report.
#pragma once

#include <nlohmann/json.hpp>

#include "fast_import/staged_import.h"

nlohmann::ordered_json stage_summary_json(const StageSummary& s);
