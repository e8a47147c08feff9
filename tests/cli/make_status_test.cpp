/*
 * Tests the build status printer by feeding finished compile runs to a RunPrinter that writes into
 * a string stream, then comparing the exact text. The fixture fixes the project directory at /p/
 * and builds each run with the same command, reason and 0.4 s time. Print starts and finishes one
 * run out of a total of two. The first test walks a table of verbosity, colour and explain
 * settings. The second covers the terminal status line rewritten in place, the FitStatus width
 * rule and the conditions UseStatusLine checks.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli/make_status.h"
#include "project/workspace.h"

namespace vornel {
namespace {

class MakeStatusTest : public ::testing::Test {
 protected:
  // Sources under this directory print relative to it, so "/p/sub/b.c" appears as "sub/b.c" in the
  // expected text.
  void SetUp() override { m_ws.SetProjectDir("/p/"); }
  // A compile of /p/NAME that ended with code, having printed output.
  ToolRun Ended(const std::string& name, int code, const std::string& output = {}) {
    ToolRun run;
    run.source = "/p/" + name;
    // The explain row prints this reason back as "explain: sub/b.c: output missing".
    run.reason = "output missing";
    run.command.commandLine = "cc -c /p/" + name;
    run.finished = true;
    run.exit = {code, 0};
    // 400 ms is printed as "(0.4 s)" in every expected line.
    run.elapsed = std::chrono::milliseconds(400);
    run.output = output;
    return run;
  }
  // What the printer writes for one run started and ended.
  std::string Print(Verbosity verbosity, const ToolRun& run, bool color = false, bool statusLine = false,
                    bool explain = false, std::size_t columns = 0) {
    std::ostringstream out;
    RunPrinter printer(m_ws, out, verbosity, color, statusLine, columns);
    // The total gives the "/2" in "[1/2]", and the first run finished is counted as 1.
    printer.SetTotal(2);
    printer.SetExplain(explain);
    printer.RunStarted(run);
    printer.RunFinished(run);
    return out.str();
  }
  Workspace m_ws;
};

TEST_F(MakeStatusTest, EachVerbosityPrintsItsLines) {
  const ToolRun good = Ended("a.c", 0, "a.c:1:1: warning: odd\n");
  const ToolRun bad = Ended("sub/b.c", 1);
  const struct {
    const char* name;
    Verbosity verbosity;
    const ToolRun& run;
    bool color, explain;
    std::string printed;
  } rows[] = {
      {"normal", Verbosity::Normal, good, false, false, "[1/2] a.c compiled (0.4 s)\na.c:1:1: warning: odd\n"},
      {"quiet, success", Verbosity::Quiet, good, false, false, ""},
      {"quiet, failure", Verbosity::Quiet, bad, false, false, "[1/2] sub/b.c failed: exit code 1\n"},
      {"verbose", Verbosity::Verbose, bad, false, false, "cc -c /p/sub/b.c\n[1/2] sub/b.c failed: exit code 1\n"},
      {"colour", Verbosity::Normal, bad, true, false, "\033[1;31m[1/2] sub/b.c failed: exit code 1\033[0m\n"},
      {"explain", Verbosity::Quiet, bad, false, true,
       "explain: sub/b.c: output missing\n[1/2] sub/b.c failed: exit code 1\n"},
  };
  // The status line stays off here, so each row checks plain appended lines only.
  for (const auto& row : rows) EXPECT_EQ(Print(row.verbosity, row.run, row.color, false, row.explain), row.printed) << row.name;
}

// On a terminal one status line is rewritten in place, cut to the width;
// a run with output is printed above it.
TEST_F(MakeStatusTest, TheStatusLineIsRewrittenInPlaceAndFitsTheWidth) {
  std::ostringstream out;
  // The status line is on and the width is 20 columns, so each status is cut to at most 19
  // characters.
  RunPrinter printer(m_ws, out, Verbosity::Normal, false, true, 20);
  printer.SetTotal(2);
  printer.RunFinished(Ended("a_long_source_name.c", 0));
  printer.RunFinished(Ended("b.c", 0, "note\n"));
  // EndStatus leaves the last status on screen and ends it with a newline.
  printer.EndStatus();
  // The status keeps its head and tail; the run with output is printed whole above it.
  EXPECT_EQ(out.str(), "[1/2] a_... (0.4 s)\r\033[K[2/2] b.c compiled (0.4 s)\nnote\n[2/2] b.... (0.4 s)\n");

  const struct {
    std::string line;
    std::size_t columns;
    std::string fitted;
  } rows[] = {
      {"short", 0, "short"},  {"short", 6, "short"},       {"exactly", 7, "e...ly"},
      {"0123456789", 8, "01...89"}, {"0123456789", 3, "01"}, {"0123456789", 1, ""},
  };
  // A result has at most columns-1 characters, and 0 means no limit. For example, "0123456789" at
  // 8 becomes the 2-character head, "..." and the 2-character tail, 7 in all. At 3 there is no
  // room for the dots, so only the head "01" remains. At 1 nothing is left.
  for (const auto& row : rows) EXPECT_EQ(FitStatus(row.line, row.columns), row.fitted) << row.line << " " << row.columns;

  // The status line needs all of these: a terminal, Normal verbosity, a false third argument, and
  // a terminal type other than "dumb".
  EXPECT_TRUE(UseStatusLine(true, Verbosity::Normal, false, "xterm"));
  EXPECT_FALSE(UseStatusLine(false, Verbosity::Normal, false, "xterm"));
  EXPECT_FALSE(UseStatusLine(true, Verbosity::Verbose, false, "xterm"));
  EXPECT_FALSE(UseStatusLine(true, Verbosity::Quiet, false, "xterm"));
  EXPECT_FALSE(UseStatusLine(true, Verbosity::Normal, true, "xterm"));
  EXPECT_FALSE(UseStatusLine(true, Verbosity::Normal, false, "dumb"));
}

}  // namespace
}  // namespace vornel
