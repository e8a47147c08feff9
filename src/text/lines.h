#pragma once

#include <cstddef>
#include <string_view>

namespace vornel {

// The one line splitter of files: calls f(line, end) for each line of text,
// a line ending at CR, LF or CR LF; end is that line end, empty for a last
// line without one. Nothing is copied: both views point into text.
template <typename F>
void ForEachLine(std::string_view text, F f) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c != '\r' && c != '\n') {
      ++i;
      continue;
    }
    const std::size_t endLength = (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
    f(text.substr(start, i - start), text.substr(i, endLength));
    i += endLength;
    start = i;
  }
  if (start < text.size()) f(text.substr(start), std::string_view());
}

}  // namespace vornel
