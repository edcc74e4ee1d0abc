// The address space of the application's own pages: the custom scheme the shell serves the
// embedded assets on. Only pages at these addresses may load in a window and call commands.
#pragma once

#include <string>
#include <string_view>

inline constexpr const char* kPageScheme = "bramloft";
inline constexpr const char* kPageHost = "app";

// "bramloft://app/" followed by the page's path.
std::string own_page_uri(std::string_view page);

// True for an address of our scheme and host (no user part, no port); false for anything else,
// a null or unparsable address included.
bool is_own_page(const char* uri);
