// The header lines of one request as the page gives them, checked so that nothing the page
// sends can add a header, replace the one the client sets for the host or the body's framing,
// or reach the wire as anything but one plain header line.
#pragma once

#include <expected>
#include <string>
#include <utility>
#include <vector>

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// The lines to hand to the client, one per header, plus "Accept: */*" when the page gives no
// Accept. An empty value is sent as an empty header, not dropped. Refused, with a text that
// never holds a value: a name that is not an HTTP token; a value with CR, LF or NUL; the names
// Host, Transfer-Encoding and Content-Length in any case.
std::expected<std::vector<std::string>, std::string> request_header_lines(const HeaderList& headers);
