#pragma once

#include <string>
#include <string_view>

namespace vornel {

// A JSON string literal, quotes included, from which every byte can be got
// back. Valid UTF-8 passes unchanged; quotes, backslashes and control
// characters are escaped; each byte that is not part of valid UTF-8 becomes
// \udcXX, the lone surrogate that Python's "surrogateescape" error handler
// turns back into that byte (json.loads, then encode("utf-8",
// "surrogateescape")). So the byte E9 and the UTF-8 "é" stay apart.
std::string JsonQuote(std::string_view bytes);

// Bytes from a file made safe to print on a terminal: control characters
// (C1 included) and bytes that are not valid UTF-8 become \xNN.
std::string DisplaySafe(std::string_view bytes);

// DisplaySafe in double quotes, with '"' and '\' escaped as well, so that the
// text stands unambiguously between the quotes.
std::string DisplayQuote(std::string_view bytes);

}  // namespace vornel
