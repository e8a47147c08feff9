#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "cli/json_value.h"
#include "cli/text_escape.h"
#include "core/temp_dir.h"

namespace vornel {
namespace {

TEST(TextEscape, JsonQuoteGivesValidJsonForAnyBytes) {
  struct Row {
    const char* name;
    std::string bytes;
    std::string json;
  };
  const Row rows[] = {
      {"plain", "abc", R"("abc")"},
      {"quote and backslash", R"(a"b\c/)", R"("a\"b\\c/")"},
      {"short escapes", "\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {"other controls", std::string("\0\x01\x1f\x7f", 4), R"("\u0000\u0001\u001f\u007f")"},
      {"valid two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
       "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""},
      {"stray byte", "a\xE9z", R"("a\udce9z")"},
      {"stray byte beside its UTF-8 character", "\xE9\xC3\xA9", "\"\\udce9\xC3\xA9\""},
      {"sequence cut short", "\xE2\x82", R"("\udce2\udc82")"},
      {"sequence cut by a quote", "\xE2\"", R"("\udce2\"")"},
      {"overlong slash", "\xC0\xAF", R"("\udcc0\udcaf")"},
      {"surrogate", "\xED\xA0\x80", R"("\udced\udca0\udc80")"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", R"("\udcf4\udc90\udc80\udc80")"},
      {"lone continuation", "\x80", R"("\udc80")"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string quoted = JsonQuote(row.bytes);
    EXPECT_EQ(quoted, row.json);
    // Every row must come back byte for byte, so the escapes must lose nothing.
    EXPECT_EQ(ParseJson(quoted).Str(), row.bytes);
  }
}

// The promise made to scripts: Python's json module and its surrogateescape
// handler give back every byte, the byte E9 apart from the UTF-8 "é".
TEST(TextEscape, PythonGetsEveryByteBack) {
  // A missing python3 skips the test instead of failing it.
  if (std::system("python3 -c '' 2>/dev/null") != 0) GTEST_SKIP() << "python3 is not installed";
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  // All 256 byte values, then some multi-byte sequences, valid and invalid, as in the rows above.
  bytes += "\xC3\xA9\xE9\xED\xA0\x80\xF0\x9F\x98\x80";
  TempDir dir;
  const std::string json = dir.Write("s.json", JsonQuote(bytes));
  // Python loads the string, encodes it with surrogateescape and prints its hex, so the output
  // must be the input's bytes as lowercase hex.
  const std::string command = "python3 -c 'import json,sys; "
                              "sys.stdout.write(json.load(open(sys.argv[1])).encode(\"utf-8\", \"surrogateescape\").hex())' " +
                              json;
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string hex;
  char buffer[4096];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) hex.append(buffer, n);
  // pclose gives Python's exit status, so a failing script fails here.
  ASSERT_EQ(::pclose(pipe), 0);
  std::string expected;
  for (const char c : bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    // High nibble then low nibble, so byte 0x1F gives "1f".
    expected.push_back(kHex[static_cast<unsigned char>(c) >> 4]);
    expected.push_back(kHex[static_cast<unsigned char>(c) & 0x0F]);
  }
  EXPECT_EQ(hex, expected);
}

TEST(TextEscape, DisplayEscapesWhatATerminalWouldObey) {
  struct Row {
    const char* name;
    std::string bytes;
    std::string safe;
    std::string quoted;
  };
  // A C1 control byte is escaped even inside valid UTF-8. DisplayQuote adds quotes and
  // backslash-escapes quote and backslash, which DisplaySafe leaves alone.
  const Row rows[] = {
      {"plain", "a b", "a b", "\"a b\""},
      {"quote and backslash", R"(a"b\c)", R"(a"b\c)", R"("a\"b\\c")"},
      {"escape sequence", "\x1b[31mred", R"(\x1b[31mred)", R"("\x1b[31mred")"},
      {"C1 control in UTF-8", "\xC2\x9B", R"(\xc2\x9b)", R"("\xc2\x9b")"},
      {"valid UTF-8", "\xC3\xA9", "\xC3\xA9", "\"\xC3\xA9\""},
      {"stray byte and NUL", std::string("\xE9\0", 2), R"(\xe9\x00)", R"("\xe9\x00")"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(DisplaySafe(row.bytes), row.safe);
    EXPECT_EQ(DisplayQuote(row.bytes), row.quoted);
  }
}

}  // namespace
}  // namespace vornel
