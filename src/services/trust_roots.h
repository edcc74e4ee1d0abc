// The public root certificates the HTTPS client trusts: Debian's CA bundle as it stood when the
// program was built, carried inside the executable. Nothing on the machine at run time (the
// system's certificate folder, SSL_CERT_FILE and the like) adds to or replaces it.
#pragma once

#include <string_view>

// The PEM text of every compiled-in root certificate.
std::string_view compiled_trust_roots();
