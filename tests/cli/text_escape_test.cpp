#include <gtest/gtest.h>

#include <sstream>

#include "cli/json_value.h"
#include "cli/json_writer.h"
#include "cli/text_escape.h"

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
      {"stray byte", "a\xE9z", R"("a\u00e9z")"},
      {"sequence cut short", "\xE2\x82", R"("\u00e2\u0082")"},
      {"sequence cut by a quote", "\xE2\"", R"("\u00e2\"")"},
      {"overlong slash", "\xC0\xAF", R"("\u00c0\u00af")"},
      {"surrogate", "\xED\xA0\x80", R"("\u00ed\u00a0\u0080")"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", R"("\u00f4\u0090\u0080\u0080")"},
      {"lone continuation", "\x80", R"("\u0080")"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string quoted = JsonQuote(row.bytes);
    EXPECT_EQ(quoted, row.json);
    EXPECT_NO_THROW((void)ParseJson(quoted));
  }
}

TEST(TextEscape, DisplayEscapesWhatATerminalWouldObey) {
  struct Row {
    const char* name;
    std::string bytes;
    std::string safe;
    std::string quoted;
  };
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

TEST(JsonWriter, NestsWithCommasAndIndentation) {
  std::ostringstream out;
  JsonWriter json(out);
  json.BeginObject();
  json.Key("a").Number(18446744073709551615u);
  json.Key("empty object").BeginObject();
  json.EndObject();
  json.Key("empty array").BeginArray();
  json.EndArray();
  json.Key("list").BeginArray();
  json.String("x");
  json.Null();
  json.Bool(false);
  json.BeginObject();
  json.Key("t").NumberText("1.5");
  json.EndObject();
  json.EndArray();
  json.EndObject();
  EXPECT_EQ(out.str(),
            "{\n"
            "  \"a\": 18446744073709551615,\n"
            "  \"empty object\": {},\n"
            "  \"empty array\": [],\n"
            "  \"list\": [\n"
            "    \"x\",\n"
            "    null,\n"
            "    false,\n"
            "    {\n"
            "      \"t\": 1.5\n"
            "    }\n"
            "  ]\n"
            "}\n");
}

}  // namespace
}  // namespace vornel
