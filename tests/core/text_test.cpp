/*
 * Checks the text helpers against tables of inputs and expected results: hexadecimal and integer
 * parsing, the strict and the lenient integer readers, the assembler-line tokenizer, blank
 * skipping and the formatting of error messages.
 */
#include <gtest/gtest.h>

#include "text/error.h"
#include "text/integer_text.h"
#include "text/tokens.h"

namespace vornel {
namespace {

// No character is refused here. The cases fit a digit value of the character code less 48 below
// 'A' and less 55 from 'A' up, with only the low four bits kept. So '-' (45) gives -3, whose low
// bits are 13, and 'x' (120) gives 65, whose low bits are 1. That is why "0x10" reads as 0x110,
// and why a seventeenth digit shifts the first one out.
TEST(HexToInt64, ReadsEveryCharacterAsADigit) {
  struct Case { std::string text; std::uint64_t value; };
  const Case cases[] = {
      {"", 0},
      {"1F", 31},
      {"1f", 31},
      {"0x10", 0x110},
      {" 1", 1},
      {"1 ", 16},
      {std::string(17, 'F'), 0xFFFFFFFFFFFFFFFFull},
      {"G", 0},
      {"x", 1},
      {"-", 13},
      {"123456789ABCDEF01", 0x23456789ABCDEF01ull},  // only the last 16 count
      {"\xFF", (0xFFu - 55u) & 15u},
  };
  for (const auto& c : cases) EXPECT_EQ(HexToInt64(c.text), c.value) << "text '" << c.text << "'";
}

// Decimal text stays within int32. A leading '$', "0x" or a bare 'x' marks hex that fills 32 bits
// and wraps, so "$FFFFFFFF" is -1 and "$80000000" is INT32_MIN. A sign may come before the '$'.
TEST(ParseInteger, AcceptsTheProgramsIntegerForms) {
  struct Case { const char* text; std::int32_t value; };
  const Case cases[] = {
      {"0", 0}, {"42", 42}, {"  42", 42}, {"+7", 7}, {"-7", -7},
      {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
      {"$1F", 31}, {"0x1f", 31}, {"0X10", 16}, {"x10", 16}, {"X10", 16},
      {"-$10", -16}, {"$FFFFFFFF", -1}, {"$80000000", INT32_MIN}, {"0001", 1},
  };
  for (const auto& c : cases) {
    const auto v = ParseInteger(c.text);
    ASSERT_TRUE(v.has_value()) << c.text;
    EXPECT_EQ(*v, c.value) << c.text;
  }
}

// Trailing text, a lone sign or prefix, and any value past 32 bits are refused, not truncated.
TEST(ParseInteger, RefusesEverythingElse) {
  for (const char* text : {"", " ", "abc", "12a", "12 ", "1.5", "+", "-", "$", "0x", "x",
                           "2147483648", "-2147483649", "$100000000", "99999999999999999999", "1 2", "$G"}) {
    EXPECT_FALSE(ParseInteger(text).has_value()) << "'" << text << "'";
  }
}

TEST(StrToInt, StrictThrowsWithTheTextAndLenientFallsBack) {
  EXPECT_EQ(StrToInt("12"), 12);
  try {
    (void)StrToInt("abc");
    FAIL() << "no error";
  } catch (const VornelError& e) {
    EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
  }
  EXPECT_THROW((void)StrToInt(""), VornelError);
  EXPECT_EQ(StrToIntDef("", 1024), 1024);
  EXPECT_EQ(StrToIntDef("x", 8192), 8192);
  EXPECT_EQ(StrToIntDef("-5", 8192), -5);
}

TEST(GetToken, SplitsAnAssemblerLine) {
  std::string line = "  MOV R1,[R2]";
  std::vector<std::string> tokens;
  std::string token;
  do {
    GetToken(line, token);
    tokens.push_back(token);
  } while (!token.empty());
  EXPECT_EQ(tokens, (std::vector<std::string>{"MOV", "R1", ",", "[", "R2", "]", ""}));
}

// A token is a run of letters, digits and the listed punctuation, or else one other non-blank
// character on its own. Leading blanks and tabs are skipped and the token is cut from the line, so
// the rest keeps its own leading blank. A line with no token overwrites the old token with empty
// text.
TEST(GetToken, DelimitersAndTokenCharacters) {
  struct Case { std::string line; std::string token; std::string rest; };
  const Case cases[] = {
      {"", "", ""},
      {" \t ", "", ""},
      {"RV-32", "RV", "-32"},
      {"= X", "=", " X"},
      {"a<b>?@\\^_|~`\x7F\x80\xFF c", "a<b>?@\\^_|~`\x7F\x80\xFF", " c"},
      {"\fISET", "\f", "ISET"},
      {";comment", ";", "comment"},
      {"{x}", "{", "x}"},
      {"core1 ; c", "core1", " ; c"},
  };
  for (const auto& c : cases) {
    std::string line = c.line;
    std::string token = "stale";
    GetToken(line, token);
    EXPECT_EQ(token, c.token) << "line '" << c.line << "'";
    EXPECT_EQ(line, c.rest) << "line '" << c.line << "'";
  }
}

TEST(SkipBlanks, DropsOnlyLeadingBlanksAndTabs) {
  std::string line = " \t x \t";
  SkipBlanks(line);
  EXPECT_EQ(line, "x \t");
  std::string blank = " \t";
  SkipBlanks(blank);
  EXPECT_EQ(blank, "");
}

// Arguments missing for a %s leave it in place. ErrorBoxText appends a full stop only when the
// last character sorts after '.', and leaves empty text empty.
TEST(ErrorText, FormatsAndAddsTheFullStopRule) {
  EXPECT_EQ(FormatMessage("Cannot open file \"%s\". %s", {"/a b", "No such file"}), "Cannot open file \"/a b\". No such file");
  EXPECT_EQ(FormatMessage("%s and %s", {"a"}), "a and %s");
  EXPECT_EQ(ErrorBoxText("Unable to write to x"), "Unable to write to x.");
  EXPECT_EQ(ErrorBoxText("done."), "done.");
  EXPECT_EQ(ErrorBoxText("value ')'"), "value ')'");  // ')' sorts before '.'
  EXPECT_EQ(ErrorBoxText(""), "");
}

}  // namespace
}  // namespace vornel
