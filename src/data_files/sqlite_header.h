// The first 16 bytes of every SQLite database: "SQLite format 3" and a zero byte.
#pragma once

#include <array>

inline constexpr std::array<unsigned char, 16> kSqliteHeader = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                                               'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
