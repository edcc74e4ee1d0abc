// Reading the `payload` argument of import_rows: the payload and each of its records given either
// as an object keyed by field name (other keys ignored, optional fields may be missing) or as an
// array of exactly the fields' values in order. The error texts name the record, for example
// "invalid length 11, expected struct ImportTxn with 12 elements".
#pragma once

#include <expected>
#include <string>

#include <nlohmann/json.hpp>

#include "row_import/import_payload.h"

std::expected<ImportPayload, std::string> read_import_payload(const nlohmann::json& value);
