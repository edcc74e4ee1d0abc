// A time limit as the error texts say it: "2 minutes", "30 seconds", never the client's
// milliseconds.
#pragma once

#include <chrono>
#include <string>

// The limit in the largest unit that holds it whole: minutes, seconds, else milliseconds.
std::string time_limit_words(std::chrono::milliseconds limit);
