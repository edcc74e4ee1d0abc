#include "services/trust_roots.h"

// The bundle file is named by the build (BRAMLOFT_TRUST_ROOTS, a quoted path) and assembled in
// byte for byte.
asm(".section .rodata\n"
    ".balign 16\n"
    ".globl bramloft_trust_roots_begin\n"
    ".hidden bramloft_trust_roots_begin\n"
    "bramloft_trust_roots_begin:\n"
    ".incbin \"" BRAMLOFT_TRUST_ROOTS "\"\n"
    ".globl bramloft_trust_roots_end\n"
    ".hidden bramloft_trust_roots_end\n"
    "bramloft_trust_roots_end:\n"
    ".previous\n");

extern "C" const char bramloft_trust_roots_begin[];
extern "C" const char bramloft_trust_roots_end[];

std::string_view compiled_trust_roots() {
  return {bramloft_trust_roots_begin, static_cast<std::size_t>(bramloft_trust_roots_end - bramloft_trust_roots_begin)};
}
