#pragma once

#include <string>

namespace vornel {

// Removes leading blanks and tabs.
void SkipBlanks(std::string& line);

// Cuts the next token off the front of line: a single delimiter character, or
// the longest run of token characters. Blanks after the token stay in line.
void GetToken(std::string& line, std::string& token);

// Upper-cases the ASCII letters of 8-bit text; other bytes stay as they are.
std::string UpperCase(std::string text);

}  // namespace vornel
