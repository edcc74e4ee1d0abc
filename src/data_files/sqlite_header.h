// The first 16 bytes of every SQLite database: "SQLite format 3" and a zero byte.
#pragma once

#include <array>
#include <cstddef>

inline constexpr std::array<unsigned char, 16> kSqliteHeader = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                                               'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};

// The database header at the start of page 1, of which those 16 bytes are the first.
inline constexpr std::size_t kDatabaseHeaderSize = 100;
