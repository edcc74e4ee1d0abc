// The payee key of a fingerprint keeps only a to z and digits, so two payees written in another
// script ("Оплата МТС", "Оплата Билайн") share a key and, on one day and amount, a fingerprint.
// The duplicate checks that lean on the key also compare the letters it leaves out, but for those
// of the Latin script: its accented letters stay out by design ("Joe's Café #12" and "JOES CAF 12"
// are one payee). The page's preview compares by the same rule.
#pragma once

#include <string>
#include <string_view>

// The payee's letters and digits, lower-cased, that are neither ASCII nor of the Latin script.
std::string other_script_letters(std::string_view payee);
