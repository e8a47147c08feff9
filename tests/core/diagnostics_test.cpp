/*
 * Checks how compiler output becomes Diagnostic records. It covers single lines, a whole output,
 * and a LineSplitter that turns chunks into lines as they arrive. Only errors and warnings with a
 * file and a line number count as diagnostics.
 */
#include <gtest/gtest.h>

#include "toolchain/diagnostics.h"

namespace vornel {
namespace {

TEST(Diagnostics, LinesInTheCompilersForm) {
  // A missing column gives 0 and "fatal error" counts as Error. The message is everything after
  // the first severity, so "a: error: b" stays whole, and "odd:name.c" keeps its colon in the file
  // name.
  const struct {
    const char* line;
    // An empty optional means the line is rejected: notes, include traces, summaries, and lines
    // with no file, a non-numeric line or no line number at all.
    std::optional<Diagnostic> expected;
  } cases[] = {
      {"hello.c:3:5: error: expected ';' after expression",
       Diagnostic{"hello.c", 3, 5, Severity::Error, "expected ';' after expression"}},
      {"/p/a b/x.c:10:1: warning: unused variable 'x' [-Wunused-variable]\r",
       Diagnostic{"/p/a b/x.c", 10, 1, Severity::Warning, "unused variable 'x' [-Wunused-variable]"}},
      {"x.c:1:10: fatal error: 'foo.h' file not found",
       Diagnostic{"x.c", 1, 10, Severity::Error, "'foo.h' file not found"}},
      {"boot.asm:7: error: unknown mnemonic", Diagnostic{"boot.asm", 7, 0, Severity::Error, "unknown mnemonic"}},
      {"odd:name.c:4:2: error: t", Diagnostic{"odd:name.c", 4, 2, Severity::Error, "t"}},
      {"x.c:4:2: error: a: error: b", Diagnostic{"x.c", 4, 2, Severity::Error, "a: error: b"}},
      {"x.c:3:5: note: previous definition is here", std::nullopt},
      {"In file included from x.c:1:", std::nullopt},
      {"1 error generated.", std::nullopt},
      {": error: no location", std::nullopt},
      {"x.c:abc: error: t", std::nullopt},
      {"clang: error: no such file or directory: 'x.c'", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseDiagnosticLine(c.line), c.expected) << c.line;
}

TEST(Diagnostics, WholeOutputAndLinesAsTheyArrive) {
  const std::string output =
      "a.c:1:1: warning: w\r\n"
      "a.c:2:1: note: n\n"
      "  int x\n"
      "      ^\n"
      "a.c:3:7: error: e";  // the last line may lack its end
  // Only the warning and the error survive. The note and the two source-excerpt lines are dropped,
  // and the last line counts even though it has no newline.
  const std::vector<Diagnostic> all = ParseDiagnostics(output);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].severity, Severity::Warning);
  EXPECT_EQ(all[1], (Diagnostic{"a.c", 3, 7, Severity::Error, "e"}));

  // Feed returns only lines ended by a newline, with any carriage return before it removed and
  // empty lines kept. The unfinished tail waits for the next Feed, or for Finish, which hands it
  // out once.
  LineSplitter splitter;
  EXPECT_EQ(splitter.Feed("ab"), std::vector<std::string>{});
  EXPECT_EQ(splitter.Feed("c\r\nd\n\ne"), (std::vector<std::string>{"abc", "d", ""}));
  EXPECT_EQ(splitter.Finish(), "e");
  EXPECT_EQ(splitter.Finish(), std::nullopt);
}

}  // namespace
}  // namespace vornel
