#include <gtest/gtest.h>

#include "project/workspace.h"
#include "temp_dir.h"
#include "tool_fixtures.h"
#include "toolchain/pending_entry.h"
#include "toolchain/tool_runs.h"
#include "posix_only.h"

namespace vornel {
namespace {

using Texts = std::vector<std::string>;

// Records what a pane would show.
class Recorder : public ToolRunObserver {
 public:
  // The first ten characters of the header are dropped, so the event keeps the command line, as
  // the first expected event shows.
  void RunStarted(const ToolRun& run) override { events.push_back("start " + RunHeaderText(run).substr(10)); }
  void RunOutput(const ToolRun&, std::string_view text) override { output += text; }
  void RunFinished(const ToolRun& run) override { events.push_back("end " + RunOutcomeText(run)); }
  Texts events;
  std::string output;
};

class ToolRunsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_ws.CreateProject(m_dir.Path("demo"), true);
    m_ws.Tools.CLangPath = ToolFixtures::Compiler(m_dir);
    m_runs.SetObserver(&m_recorder);
  }
  void RunAll() {
    // At most 500 rounds of waiting and polling, so a run that never ends fails the assertion
    // instead of hanging the test.
    for (int i = 0; i < 500 && m_runs.ActiveCount() > 0; ++i) {
      m_runs.Wait(100);
      m_runs.Poll();
    }
    ASSERT_EQ(m_runs.ActiveCount(), 0);
  }

  TempDir m_dir;
  Workspace m_ws;
  ProcessLauncher m_launcher;
  ToolRuns m_runs{m_ws, m_launcher};
  Recorder m_recorder;
};

TEST_F(ToolRunsTest, EachRunIsWatchedToItsEnd) {
  const std::string good = m_dir.Write("good.c", "int x;\n");
  const std::string bad = m_dir.Write("bad.c", "BROKEN\n");
  const std::string silent = m_dir.Write("silent.c", "SILENT\n");
  const ToolRun& goodRun = m_runs.Start(RunKind::Compile, good, 3);
  const int goodId = goodRun.id;
  const int badId = m_runs.Start(RunKind::Compile, bad, -1).id;
  const int silentId = m_runs.Start(RunKind::Compile, silent, -1).id;
  EXPECT_EQ(m_runs.StateOf(good).state, RunState::Running);
  EXPECT_EQ(m_ws.PendingList().size(), 3u);
  RunAll();

  const ToolRun* g = m_runs.Find(goodId);
  EXPECT_FALSE(g->Failed());
  EXPECT_EQ(g->output, "compiling " + good + "\n");
  EXPECT_EQ(RunOutcomeText(*g), "good.c compiled");
  EXPECT_EQ(RunFooterText(*g).substr(0, 12), "finished in ");
  EXPECT_EQ(m_runs.StateOf(good).state, RunState::Done);
  // A run that ended well leaves its entry for the poll to join.
  EXPECT_EQ(m_ws.PendingList(), Texts{m_ws.ProjectDir() + "good.llvm|2|3"});

  const ToolRun* b = m_runs.Find(badId);
  EXPECT_TRUE(b->Failed());
  EXPECT_EQ(b->exit.code, 1);
  ASSERT_EQ(b->diagnostics.size(), 2u);
  EXPECT_EQ(b->diagnostics[0], (Diagnostic{bad, 2, 3, Severity::Error, "broken here"}));
  EXPECT_EQ(b->diagnostics[1].severity, Severity::Warning);
  EXPECT_EQ(RunOutcomeText(*b), "bad.c failed: exit code 1, 1 error");
  EXPECT_EQ(RunFooterText(*b), "failed with exit code 1");
  EXPECT_EQ(m_runs.StateOf(bad).state, RunState::Failed);
  EXPECT_EQ(m_runs.StateOf(bad).firstError, "broken here");

  // An exit code of 0 is not enough: a compile that wrote no new output counts as failed, and its
  // pending entry is gone.
  const ToolRun* s = m_runs.Find(silentId);
  EXPECT_TRUE(s->Failed());
  EXPECT_EQ(RunOutcomeText(*s), "silent.c failed: no new " + m_ws.ProjectDir() + "silent.llvm was written");

  // One start and one end event for each of the three runs.
  EXPECT_EQ(m_recorder.events.size(), 6u);
  EXPECT_EQ(m_recorder.events[0], "start " + m_ws.Tools.CLangPath + " -c " + good + " -O0 -emit-llvm -S -o " +
                                       m_ws.ProjectDir() + "good.llvm");
  EXPECT_NE(m_recorder.output.find(bad + ":2:3: error: broken here\n"), std::string::npos);
}

TEST_F(ToolRunsTest, AnAssemblerRunEndsWithItsLog) {
  m_ws.Tools.AssmPath = ToolFixtures::Assembler(m_dir);
  const std::string source = m_dir.Write("boot.asm", "nop\n");
  m_dir.Write("boot.log", "old log");
  const int id = m_runs.Start(RunKind::Assemble, source, -1).id;
  RunAll();
  EXPECT_FALSE(m_runs.Find(id)->Failed());
  EXPECT_EQ(RunOutcomeText(*m_runs.Find(id)), "boot.asm assembled");
  EXPECT_EQ(m_ws.PendingList(), Texts{m_dir.Path("boot.log") + "|4|"});
}

// A run deletes and overwrites no source: one whose log or object list would
// be itself or another file of the project is refused, all left untouched.
TEST_F(ToolRunsTest, AnAssemblyThatWouldReplaceAFileOfTheProjectIsRefused) {
  m_ws.Tools.AssmPath = ToolFixtures::Assembler(m_dir);
  ASSERT_TRUE(m_ws.AddSources(nkCSources, {m_dir.Write("boot.log", "int boot;\n")}).empty());
  ASSERT_TRUE(m_ws.AddBinaries({m_dir.Write("data.obj", "object")}).empty());
  const struct {
    const char* name;
    std::string reason;
  } cases[] = {
      {"x.log", "the assembler's log would be the source itself; give it another extension than .log or .obj"},
      {"y.obj", "the assembler's object list would be the source itself; give it another extension than .log or .obj"},
      {"boot.asm", "the assembler's log would replace " + m_dir.Path("boot.log") + ", a file of the project"},
      {"data.asm", "the assembler's object list would replace " + m_dir.Path("data.obj") + ", a file of the project"},
  };
  // Each source's log or object list would be the source itself or a project file. The run fails
  // at once, nothing is started, and every file keeps its bytes.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = m_dir.Write(c.name, "nop\n");
    const ToolRun& run = m_runs.Start(RunKind::Assemble, source, -1);
    EXPECT_TRUE(run.Failed());
    EXPECT_EQ(RunOutcomeText(run), std::string(c.name) + " failed: " + source + " cannot be assembled: " + c.reason);
    EXPECT_EQ(Slurp(source), "nop\n");
  }
  EXPECT_EQ(Slurp(m_dir.Path("boot.log")), "int boot;\n");
  EXPECT_EQ(Slurp(m_dir.Path("data.obj")), "object");
  EXPECT_EQ(m_runs.ActiveCount(), 0);
}

// A tool that prints without end keeps the head and the tail of what it
// printed, with the amount left out between them.
TEST_F(ToolRunsTest, ARunKeepsABoundedHeadAndTailOfItsOutput) {
  SKIP_ON_WINDOWS("a shell for its stand-in compiler");
  m_ws.Tools.CLangPath = ToolFixtures::Script(m_dir, "loud",
                                        "echo first line\nhead -c 4000000 /dev/zero | tr '\\0' x\necho\necho last line\n"
                                        "exit 1\n");
  const int id = m_runs.Start(RunKind::Compile, m_dir.Write("a.c", ""), -1).id;
  RunAll();
  const ToolRun* run = m_runs.Find(id);
  // 11 bytes of "first line\n", 4000000 x's, a 1-byte newline and 10 bytes of "last line\n" make
  // 4000022. The marker counts what was dropped, 4000022 less kOutputKept. The kept text is that
  // many bytes plus the marker, which gets a line of its own after the head.
  EXPECT_EQ(run->outputBytes, 11u + 4000000u + 1u + 10u);
  const std::string kept = run->Output();
  EXPECT_LT(kept.size(), ToolRun::kOutputKept + 100);
  EXPECT_TRUE(kept.starts_with("first line\nxxx"));
  EXPECT_TRUE(kept.ends_with("xxx\nlast line\n"));
  const std::string marker = "[" + std::to_string(4000022 - ToolRun::kOutputKept) + " bytes of output not shown]\n";
  EXPECT_NE(kept.find("x\n" + marker + "xxx"), std::string::npos) << kept.size();
}

}  // namespace
}  // namespace vornel
