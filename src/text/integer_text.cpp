/*
 * Reads the program's integer text. ParseInteger does all the reading and gives no value on any
 * bad text. StrToInt turns that into a formatted VornelError, and StrToIntDef turns it into the
 * fallback. HexToInt64 is a separate, lenient hex reader.
 */
#include "text/integer_text.h"

#include "text/error.h"

namespace vornel {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::int32_t> ParseInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  bool hex = false;
  if (i < text.size() && text[i] == '$') {
    hex = true;
    ++i;
  } else if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // Text that is empty, only blanks, or only a sign and prefix is refused here. Trailing blanks
  // are refused later as non-digits.
  if (i == text.size()) return std::nullopt;

  if (hex) {
    // Eight hexadecimal digits make a 32-bit pattern: $FFFFFFFF is -1.
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
      const int d = HexDigit(text[i]);
      if (d < 0) return std::nullopt;
      value = (value << 4) | static_cast<std::uint64_t>(d);
      // Checked on the value after each digit, so the 64-bit accumulator cannot overflow.
      if (value > 0xFFFFFFFFull) return std::nullopt;
    }
    auto bits = static_cast<std::uint32_t>(value);
    // Negated in unsigned 32-bit arithmetic: "-$1" gives bits 0xFFFFFFFF, which reads as -1.
    if (negative) bits = 0u - bits;
    return static_cast<std::int32_t>(bits);
  }

  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // 2147483648 is let through here so that "-2147483648" can be read; without a minus sign, it
    // is refused by the check below.
    if (value > 2147483648LL) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > 2147483647LL) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::int32_t StrToInt(std::string_view text) {
  if (auto v = ParseInteger(text)) return *v;
  throw VornelError(FormatMessage("'%s' is not a valid integer value", {text}));
}

std::int32_t StrToInt(std::string_view text, std::string_view fieldName) {
  if (auto v = ParseInteger(text)) return *v;
  throw VornelError(FormatMessage("%s: '%s' is not a valid integer value", {fieldName, text}));
}

std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback) {
  return ParseInteger(text).value_or(fallback);
}

std::uint64_t HexToInt64(std::string_view text) {
  std::uint64_t value = 0;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    // No character is rejected: 'F' gives (70-55)&15 = 15 and 'f' gives (102-55)&15 = 15. Past
    // sixteen characters, the first ones shift out of the result.
    const unsigned d = c <= 57 ? (c & 15u) : ((c - 55u) & 15u);
    value = (value << 4) | d;
  }
  return value;
}

}  // namespace vornel
