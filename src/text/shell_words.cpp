/*
 * Splits a command line into words as a POSIX shell would, with no expansion. One pass builds the
 * current word. inWord tells an empty quoted word apart from no word at all. The unclosed lambda
 * turns an open quote into an error with an empty word list.
 */
#include "text/shell_words.h"

namespace vornel {

ShellWords SplitShellWords(std::string_view text) {
  ShellWords result;
  std::string word;
  bool inWord = false;  // a word is open, even an empty one ("")
  const auto unclosed = [&](const char* quote, std::size_t at) {
    result.words.clear();
    result.error = std::string("a ") + quote + " opened at character " + std::to_string(at + 1) + " is not closed";
    return result;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n') {
      if (inWord) result.words.push_back(std::move(word));
      word.clear();
      inWord = false;
    } else if (c == '\\') {
      if (i + 1 == text.size()) {
        // As a shell takes a command line's last backslash: as itself.
        word += c;
        inWord = true;
      } else if (text[i + 1] == '\n') {
        // A backslash before a line break vanishes without opening a word, so a, backslash, line
        // break, b gives the single word "ab".
        ++i;
      } else {
        word += text[++i];
        inWord = true;
      }
    } else if (c == '\'') {
      const std::size_t end = text.find('\'', i + 1);
      if (end == std::string_view::npos) return unclosed("single quote (')", i);
      // Single quotes allow no escapes: the text between them is taken as it is.
      word.append(text.substr(i + 1, end - i - 1));
      inWord = true;
      i = end;
    } else if (c == '"') {
      const std::size_t open = i;
      bool closed = false;
      for (++i; i < text.size(); ++i) {
        const char d = text[i];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d == '\\' && i + 1 < text.size()) {
          const char next = text[i + 1];
          if (next == '\n') {
            ++i;
            continue;
          }
          if (next == '$' || next == '`' || next == '"' || next == '\\') {
            word += next;
            ++i;
            continue;
          }
        }
        // A backslash before any other character is kept, and the character after it is read on
        // the next turn of the loop.
        word += d;
      }
      // The error reports open, the quote's own position, since i has by now reached the end of
      // the text.
      if (!closed) return unclosed("double quote (\")", open);
      inWord = true;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) result.words.push_back(std::move(word));
  return result;
}

}  // namespace vornel
