#include "services/request_headers.h"

#include <algorithm>
#include <array>
#include <string_view>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii_case.h"

namespace {

// The headers that frame the message: the client alone writes them.
constexpr std::array<std::string_view, 3> kClientHeaders = {"host", "transfer-encoding", "content-length"};

bool is_token_char(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool is_token(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return is_token_char(c); });
}

bool is_client_header(std::string_view name) {
  return std::any_of(kClientHeaders.begin(), kClientHeaders.end(),
                     [&](std::string_view h) { return equals_ascii_lower(name, h); });
}

// A name as JSON text, so that a refused name shows its control characters escaped.
std::string json_quoted(std::string_view name) {
  return nlohmann::json(name).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::expected<std::vector<std::string>, std::string> request_header_lines(const HeaderList& headers) {
  std::vector<std::string> lines;
  bool has_accept = false;
  for (const auto& [name, value] : headers) {
    if (!is_token(name)) return std::unexpected(fmt::format("header name {} is not a valid token", json_quoted(name)));
    if (is_client_header(name)) return std::unexpected(fmt::format("header {} is set by the HTTPS client itself", name));
    if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
      return std::unexpected(fmt::format("header {} has a line break or NUL in its value", name));
    has_accept = has_accept || equals_ascii_lower(name, "accept");
    // The client drops a header written "Name:"; "Name;" is its way of sending one empty.
    lines.push_back(value.empty() ? name + ";" : name + ": " + value);
  }
  if (!has_accept) lines.emplace_back("Accept: */*");
  return lines;
}
