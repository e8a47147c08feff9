/*
 * Builds message text: "%s" placeholders filled in order, and the error box's closing full stop.
 */
#include "text/error.h"

namespace vornel {

std::string FormatMessage(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string out;
  out.reserve(pattern.size() + 64);
  auto next = args.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // A "%s" met once the arguments have run out is copied as written; arguments left over are
    // ignored.
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's' && next != args.end()) {
      out.append(*next++);
      ++i;
    } else {
      out.push_back(pattern[i]);
    }
  }
  return out;
}

std::string ErrorBoxText(std::string_view message) {
  std::string text(message);
  // Compared as unsigned, so bytes above 127 also get the stop.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
    text.push_back('.');
  return text;
}

}  // namespace vornel
