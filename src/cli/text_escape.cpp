#include "cli/text_escape.h"

#include <cstddef>
#include <cstdint>

namespace vornel {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

unsigned char Byte(char c) { return static_cast<unsigned char>(c); }

// The length of the valid UTF-8 sequence at text[i], with its code point;
// 0 when the bytes there are not valid UTF-8 (overlong forms and surrogates
// included).
std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t& codePoint) {
  // The caller keeps i below text.size().
  const unsigned char lead = Byte(text[i]);
  std::size_t length = 0;
  char32_t smallest = 0;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    codePoint = lead & 0x1Fu;
    smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    codePoint = lead & 0x0Fu;
    smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    codePoint = lead & 0x07u;
    smallest = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid.
  if (text.size() - i < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char next = Byte(text[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (next & 0x3Fu);
  }
  // Rejects overlong forms (C0 80 decodes to 0, below 0x80), surrogates (ED A0 80 gives 0xD800)
  // and values past the Unicode range (F4 90 80 80 gives 0x110000).
  if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
  return length;
}

void AppendUnicodeEscape(std::string& out, unsigned char byte) {
  out += "\\u00";
  out.push_back(kHexDigits[byte >> 4]);
  out.push_back(kHexDigits[byte & 0x0F]);
}

// A byte that is not part of valid UTF-8 is always 0x80 or above.
void AppendSurrogateEscape(std::string& out, unsigned char byte) {
  out += "\\udc";
  out.push_back(kHexDigits[byte >> 4]);
  out.push_back(kHexDigits[byte & 0x0F]);
}

void AppendByteEscape(std::string& out, unsigned char byte) {
  out += "\\x";
  out.push_back(kHexDigits[byte >> 4]);
  out.push_back(kHexDigits[byte & 0x0F]);
}

// Covers C0 controls, DEL and the C1 range.
bool IsControl(char32_t codePoint) { return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F); }

std::string Display(std::string_view bytes, bool quoted) {
  std::string out;
  out.reserve(bytes.size() + 2);
  if (quoted) out.push_back('"');
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t codePoint = 0;
    const std::size_t length = DecodeUtf8(bytes, i, codePoint);
    if (length == 0) {
      // For example, an invalid 0xFF shows as \xff.
      AppendByteEscape(out, Byte(bytes[i]));
      ++i;
      continue;
    }
    if (IsControl(codePoint)) {
      // Each byte of the sequence is escaped: a newline shows as \x0a, and U+0085 (C2 85) as
      // \xc2\x85.
      for (std::size_t k = 0; k < length; ++k) AppendByteEscape(out, Byte(bytes[i + k]));
    } else {
      // Only the quoted form escapes quotes and backslashes, so they cannot end or confuse the
      // quoted text.
      if (quoted && (codePoint == '"' || codePoint == '\\')) out.push_back('\\');
      out.append(bytes.substr(i, length));
    }
    i += length;
  }
  if (quoted) out.push_back('"');
  return out;
}

}  // namespace

std::string JsonQuote(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 2);
  out.push_back('"');
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t codePoint = 0;
    const std::size_t length = DecodeUtf8(bytes, i, codePoint);
    if (length == 0) {
      // U+DC80 to U+DCFF: Python's surrogateescape gives the byte back, where
      // the Latin-1 character would be taken for the UTF-8 one.
      AppendSurrogateEscape(out, Byte(bytes[i]));
      ++i;
      continue;
    }
    // Multi-byte characters are copied unchanged; JSON requires escapes only below U+0020, so C1
    // controls pass through.
    if (length > 1) {
      out.append(bytes.substr(i, length));
    } else {
      switch (codePoint) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
          if (codePoint < 0x20 || codePoint == 0x7F)
            AppendUnicodeEscape(out, Byte(bytes[i]));
          else
            out.push_back(bytes[i]);
      }
    }
    i += length;
  }
  out.push_back('"');
  return out;
}

std::string DisplaySafe(std::string_view bytes) { return Display(bytes, false); }

std::string DisplayQuote(std::string_view bytes) { return Display(bytes, true); }

}  // namespace vornel
