/*
 * Cuts a line into tokens by a fixed set of delimiters. GetToken first drops leading blanks
 * through SkipBlanks, then takes one token off the front of the line.
 */
#include "text/tokens.h"

namespace vornel {

namespace {

bool IsDelimiter(unsigned char c) {
  // Every byte up to '/' counts as a delimiter, so blanks, control characters and punctuation such
  // as ',' split tokens. Digits and bytes above 127 do not.
  if (c <= 0x2F) return true;
  switch (c) {
    case ':': case ';': case '=': case '[': case ']': case '{': case '}':
      return true;
    default:
      return false;
  }
}

}  // namespace

void SkipBlanks(std::string& line) {
  const auto first = line.find_first_not_of(" \t");
  line.erase(0, first == std::string::npos ? line.size() : first);
}

void GetToken(std::string& line, std::string& token) {
  token.clear();
  if (line.empty()) return;
  SkipBlanks(line);
  if (line.empty()) return;
  std::size_t length = 1;
  if (!IsDelimiter(static_cast<unsigned char>(line[0]))) {
    while (length < line.size() && !IsDelimiter(static_cast<unsigned char>(line[length]))) ++length;
  }
  token = line.substr(0, length);
  line.erase(0, length);
}

std::string UpperCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace vornel
