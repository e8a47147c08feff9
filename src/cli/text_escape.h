#pragma once

#include <string>
#include <string_view>

namespace vornel {

// A JSON string literal, quotes included. Valid UTF-8 passes unchanged; quotes,
// backslashes and control characters are escaped, and each byte that is not
// part of valid UTF-8 becomes \u00XX (the byte read as Latin-1), so any bytes
// give valid JSON.
std::string JsonQuote(std::string_view bytes);

// Bytes from a file made safe to print on a terminal: control characters
// (C1 included) and bytes that are not valid UTF-8 become \xNN.
std::string DisplaySafe(std::string_view bytes);

// DisplaySafe in double quotes, with '"' and '\' escaped as well, so that the
// text stands unambiguously between the quotes.
std::string DisplayQuote(std::string_view bytes);

}  // namespace vornel
