// How long a statement on the data file's connection waits for another program that holds what it
// needs, before it is refused: the busy timeout, and the bound on SQLite's other waits of that kind.
#pragma once

inline constexpr int kBusyTimeoutMs = 5000;
