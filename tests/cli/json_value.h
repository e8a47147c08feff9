#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A strict JSON parser for checking the tool's output: it rejects raw control
// characters and invalid UTF-8 in strings, bad escapes and trailing text.
struct JsonValue {
  enum class Kind { Null, Bool, Number, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  // Numbers stay text so that signed or fractional values such as -96 or 1000.2 can be compared
  // exactly.
  std::string text;  // a string's bytes, or a number as written
  std::vector<JsonValue> items;
  // Kept in document order; duplicate keys are all kept.
  std::vector<std::pair<std::string, JsonValue>> members;

  // A linear search that returns the first member with the key, so a later duplicate is never
  // reached.
  const JsonValue& operator[](std::string_view key) const {
    if (kind != Kind::Object) throw std::runtime_error("not an object, looking for " + std::string(key));
    for (const auto& [name, value] : members)
      if (name == key) return value;
    throw std::runtime_error("no key " + std::string(key));
  }
  const JsonValue& operator[](std::size_t i) const {
    if (kind != Kind::Array || i >= items.size()) throw std::runtime_error("no item " + std::to_string(i));
    return items[i];
  }
  std::uint64_t U64() const {
    if (kind != Kind::Number) throw std::runtime_error("not a number");
    // Callers read numbers that may be negative or fractional through .text instead.
    return std::stoull(text);
  }
  const std::string& Str() const {
    if (kind != Kind::String) throw std::runtime_error("not a string");
    return text;
  }
  bool Bool() const {
    if (kind != Kind::Bool) throw std::runtime_error("not a boolean");
    return boolean;
  }
};

class JsonParser {
 public:
  explicit JsonParser(std::string_view text) : m_text(text) {}

  // Whitespace may follow the value; anything else after it fails.
  JsonValue ParseDocument() {
    JsonValue value = ParseValue();
    SkipSpace();
    if (m_pos != m_text.size()) Fail("text after the value");
    return value;
  }

 private:
  // The offset is the byte where parsing stopped.
  [[noreturn]] void Fail(const std::string& what) const {
    throw std::runtime_error("JSON: " + what + " at " + std::to_string(m_pos));
  }
  void SkipSpace() {
    while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\n' || m_text[m_pos] == '\r' ||
                                     m_text[m_pos] == '\t'))
      ++m_pos;
  }
  // '\0' at the end never matches what Expect or the value cases look for, so running out of text
  // fails there rather than reading past the view.
  char Peek() const { return m_pos < m_text.size() ? m_text[m_pos] : '\0'; }
  void Expect(char c) {
    if (Peek() != c) Fail(std::string("expected ") + c);
    ++m_pos;
  }
  bool TakeWord(std::string_view word) {
    // substr clamps at the end of the view, so a shorter remainder compares unequal and the
    // position does not move.
    if (m_text.substr(m_pos, word.size()) != word) return false;
    m_pos += word.size();
    return true;
  }

  JsonValue ParseValue() {
    SkipSpace();
    JsonValue value;
    const char c = Peek();
    if (c == '{') {
      value.kind = JsonValue::Kind::Object;
      ++m_pos;
      SkipSpace();
      if (Peek() == '}') {
        ++m_pos;
        return value;
      }
      // A key must be a string. ParseString fails on anything else, including a trailing comma
      // before '}'.
      for (;;) {
        SkipSpace();
        std::string key = ParseString();
        SkipSpace();
        Expect(':');
        value.members.emplace_back(std::move(key), ParseValue());
        SkipSpace();
        if (Peek() == ',') {
          ++m_pos;
          continue;
        }
        Expect('}');
        return value;
      }
    }
    if (c == '[') {
      value.kind = JsonValue::Kind::Array;
      ++m_pos;
      SkipSpace();
      if (Peek() == ']') {
        ++m_pos;
        return value;
      }
      for (;;) {
        // After a comma ParseValue runs again, so "[1,]" fails in ParseNumber with "expected a
        // value".
        value.items.push_back(ParseValue());
        SkipSpace();
        if (Peek() == ',') {
          ++m_pos;
          continue;
        }
        Expect(']');
        return value;
      }
    }
    if (c == '"') {
      value.kind = JsonValue::Kind::String;
      value.text = ParseString();
      return value;
    }
    if (TakeWord("true") || TakeWord("false")) {
      value.kind = JsonValue::Kind::Bool;
      // Both words end in 'e', but only "true" has 'u' before it; "false" has 's'.
      value.boolean = m_text[m_pos - 1] == 'e' && m_text[m_pos - 2] == 'u';
      return value;
    }
    // A default JsonValue is already Null.
    if (TakeWord("null")) return value;
    return ParseNumber();
  }

  // Accepts an optional minus sign, then either 0 or digits not starting with 0, then an optional
  // fraction. There is no exponent, so for "1e5" the 'e' is left behind and the caller fails on
  // it. Likewise "01" parses as 0 and leaves the 1 behind.
  JsonValue ParseNumber() {
    const std::size_t start = m_pos;
    if (Peek() == '-') ++m_pos;
    if (Peek() == '0') {
      ++m_pos;
    } else if (Peek() >= '1' && Peek() <= '9') {
      while (Peek() >= '0' && Peek() <= '9') ++m_pos;
    } else {
      Fail("expected a value");
    }
    if (Peek() == '.') {
      ++m_pos;
      if (!(Peek() >= '0' && Peek() <= '9')) Fail("digits after '.'");
      while (Peek() >= '0' && Peek() <= '9') ++m_pos;
    }
    JsonValue value;
    value.kind = JsonValue::Kind::Number;
    value.text = std::string(m_text.substr(start, m_pos - start));
    return value;
  }

  static void AppendUtf8(std::string& out, std::uint32_t cp) {
    // For example, 0xE9 is at least 0x80 and below 0x800, giving the bytes 0xC0 | 3 = 0xC3 and
    // 0x80 | 0x29 = 0xA9.
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }

  std::uint32_t ParseHex4() {
    // At least four characters must remain. Each must be a hex digit in either case, read most
    // significant first.
    if (m_text.size() - m_pos < 4) Fail("short \\u escape");
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = m_text[m_pos++];
      value <<= 4;
      if (c >= '0' && c <= '9') value |= static_cast<std::uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f') value |= static_cast<std::uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') value |= static_cast<std::uint32_t>(c - 'A' + 10);
      else Fail("bad hex digit");
    }
    return value;
  }

  // Checks one raw UTF-8 sequence and copies it.
  void CopyUtf8(std::string& out) {
    const auto lead = static_cast<unsigned char>(m_text[m_pos]);
    // Lead bytes 0x80 to 0xC1 and 0xF5 to 0xFF get length 0 and fail. These are continuation
    // bytes, overlong two-byte leads and leads beyond U+10FFFF.
    const std::size_t length = lead >= 0xF0 && lead <= 0xF4   ? 4
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xC2 && lead <= 0xDF ? 2
                                                              : 0;
    // Also fails when the text ends inside the sequence.
    if (length == 0 || m_text.size() - m_pos < length) Fail("invalid UTF-8");
    std::uint32_t cp = lead & (length == 2 ? 0x1Fu : length == 3 ? 0x0Fu : 0x07u);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(m_text[m_pos + k]);
      if ((next & 0xC0) != 0x80) Fail("invalid UTF-8");
      cp = (cp << 6) | (next & 0x3Fu);
    }
    const std::uint32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    // Rejects overlong forms, values above 0x10FFFF and UTF-16 surrogates. For C3 A9, cp = (3 <<
    // 6) | 0x29 = 0xE9, which is at least 0x80 and passes.
    if (cp < smallest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) Fail("invalid UTF-8");
    // The raw bytes are copied, not re-encoded.
    out.append(m_text.substr(m_pos, length));
    m_pos += length;
  }

  std::string ParseString() {
    Expect('"');
    std::string out;
    for (;;) {
      if (m_pos >= m_text.size()) Fail("unterminated string");
      const auto c = static_cast<unsigned char>(m_text[m_pos]);
      if (c == '"') {
        ++m_pos;
        return out;
      }
      // Control bytes inside a string must be escaped.
      if (c < 0x20) Fail("raw control character in a string");
      if (c >= 0x80) {
        CopyUtf8(out);
        continue;
      }
      ++m_pos;
      if (c != '\\') {
        out.push_back(static_cast<char>(c));
        continue;
      }
      if (m_pos >= m_text.size()) Fail("unterminated escape");
      const char e = m_text[m_pos++];
      switch (e) {
        case '"': out.push_back('"'); break;
        case '\\': out.push_back('\\'); break;
        case '/': out.push_back('/'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
          std::uint32_t cp = ParseHex4();
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (!TakeWord("\\u")) Fail("lone surrogate");
            const std::uint32_t low = ParseHex4();
            if (low < 0xDC00 || low > 0xDFFF) Fail("bad surrogate pair");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          } else if (cp >= 0xDC80 && cp <= 0xDCFF) {
            // A byte that was not UTF-8, escaped as Python's surrogateescape does.
            out.push_back(static_cast<char>(cp - 0xDC00));
            break;
          } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            // A low surrogate outside 0xDC80 to 0xDCFF fails here. That range is tested first
            // above, so it takes precedence over this one.
            Fail("lone surrogate");
          }
          AppendUtf8(out, cp);
          break;
        }
        default: Fail("bad escape");
      }
    }
  }

  // A view, so the parsed text must outlive the parser. JsonValue copies the bytes it keeps, so
  // results do not depend on that text.
  std::string_view m_text;
  std::size_t m_pos = 0;
};

// Parses a whole document and throws on any violation or trailing text.
inline JsonValue ParseJson(std::string_view text) { return JsonParser(text).ParseDocument(); }
