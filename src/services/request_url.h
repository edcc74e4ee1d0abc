// What the HTTPS client may say about a request's URL, and whether the URL carries credentials.
// Error texts reach toasts, failure lists and logs, so they name a URL by its scheme, host and
// port alone: the query can hold an API key, the user information a password, and the path of
// a SimpleFIN claim URL is itself the one-time token.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// "scheme://host" or "scheme://host:port" (the port only when the URL gives one); nullopt when
// the URL cannot be parsed.
std::optional<std::string> describe_url(std::string_view url);

// True when the URL gives a user name or a password (even an empty one) before its host.
bool has_user_info(std::string_view url);
