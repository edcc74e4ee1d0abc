// A new file made whole before it takes its name: written as a temporary file beside the target
// (base/temporary_file.h) and moved into place only once complete and synced, never over a file
// that is there. A kill leaves nothing at the target, only a hidden leftover that
// remove_leftover_copies clears; a failure leaves nothing at all. Backups, "save a copy" and the
// restore of a backup all make their files here.
#pragma once

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <functional>
#include <string>

#include "base/temporary_file.h"

enum class CopyOutcome { written, already_there };

// Fills the temporary file, through its descriptor or its path; the error is shown as it is.
using FillCopy = std::function<std::expected<void, std::string>(const TemporaryFile&)>;

// Makes the file at `target` with `mode` (less the umask) and the content `fill` writes; when a
// file appears at `target` meanwhile, that file stays and the answer is already_there. Errors are
// the system's trouble in words (copy_trouble.h), or fill's.
std::expected<CopyOutcome, std::string> copy_into_place(const std::filesystem::path& target, mode_t mode,
                                                        const FillCopy& fill);
