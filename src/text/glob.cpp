/*
 * Matches slash-separated paths against glob patterns. Both are cut into components. GlobMatch
 * then walks the pattern components over a row of reachable path positions. Ordinary components
 * are checked with ComponentMatch, and "**" may take any run of components.
 */
#include "text/glob.h"

#include <vector>

namespace vornel {

namespace {

std::vector<std::string_view> Components(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // Empty parts from "//" or a leading or trailing slash are skipped, so "/a//b/" gives "a" and
  // "b".
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
    if (end > start) parts.push_back(path.substr(start, end - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return parts;
}

// One component against its pattern, with the usual backtrack to the last "*".
bool ComponentMatch(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool HasGlobChars(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

bool GlobMatch(std::string_view pattern, std::string_view path) {
  const auto pat = Components(pattern);
  const auto parts = Components(path);
  // matches[j]: pattern components so far match the first j path components.
  std::vector<char> matches(parts.size() + 1, 0);
  matches[0] = 1;
  for (const std::string_view component : pat) {
    std::vector<char> next(parts.size() + 1, 0);
    // Once some j is reached, every later j is reachable too: "**" takes zero or more components.
    if (component == "**") {
      bool any = false;
      for (std::size_t j = 0; j <= parts.size(); ++j) {
        any = any || matches[j];
        next[j] = any;
      }
    } else {
      for (std::size_t j = 0; j < parts.size(); ++j)
        if (matches[j] && ComponentMatch(component, parts[j])) next[j + 1] = 1;
    }
    matches = std::move(next);
  }
  return matches[parts.size()] != 0;
}

}  // namespace vornel
