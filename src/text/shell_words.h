#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vornel {

// A text split into words as a POSIX shell splits a command line, and no
// more: blanks (space, tab, line break) separate words; a backslash takes the
// next character as it is (a backslash before a line break joins the lines);
// single quotes keep everything up to the next one; double quotes keep
// everything up to the next unescaped one, where a backslash escapes only
// $ ` " \ and a line break. Nothing is expanded: $NAME, globs, ~ and `...`
// stay as written. "" and '' give an empty word.
struct ShellWords {
  std::vector<std::string> words;
  // Empty when the text splits; else what is wrong, such as
  // "a double quote (\") opened at character 5 is not closed".
  std::string error;
};
ShellWords SplitShellWords(std::string_view text);

}  // namespace vornel
