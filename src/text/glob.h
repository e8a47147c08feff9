#pragma once

#include <string_view>

namespace vornel {

// Whether a path holds a pattern character ("*" or "?").
bool HasGlobChars(std::string_view text);

// Whether path (components split by "/") matches pattern: "*" stands for any
// characters within one component, "?" for one character, and a component
// "**" for any number of components, none included ("src/**/*.c" matches
// "src/a.c" and "src/x/y/a.c"). Other characters stand for themselves.
bool GlobMatch(std::string_view pattern, std::string_view path);

}  // namespace vornel
