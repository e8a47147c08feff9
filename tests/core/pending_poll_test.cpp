/*
 * Exercises the list of pending tool results, where each entry names an output file, a node kind
 * and a tag as "path|kind|tag", and PendingPoll turns entries whose output is ready into tree
 * nodes. The fixture starts compile runs through ToolRuns with a FakeLauncher, so each test
 * decides when a run ends and with what exit code and error text. TmrTimer handles one entry per
 * call, while TakeReady handles every ready entry in one pass. Both remove what they handle and
 * leave the rest in list order. After SetRuns links the poll to the runs, a run still going, or an
 * output left over from before the run started, does not count as a result.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "fake_launcher.h"
#include "project/workspace.h"
#include "temp_dir.h"
#include "text/error.h"
#include "toolchain/pending_entry.h"
#include "toolchain/pending_poll.h"
#include "toolchain/tool_commands.h"
#include "toolchain/tool_runs.h"
#include "posix_only.h"

namespace vornel {
namespace {

using Texts = std::vector<std::string>;

TEST(PendingEntry, FormsAndParsing) {
  // The compiler form carries kind 2 and the node's tag. The assembler form carries kind 4 and an
  // empty tag.
  EXPECT_EQ(CompilerPendingEntry("/p/a.llvm", -1), "/p/a.llvm|2|-1");
  EXPECT_EQ(AssemblerPendingEntry("/p/a.log"), "/p/a.log|4|");
  struct Case {
    const char* entry;
    std::string path;
    NodeKind kind;
    NodeTag tag;
  };
  // Parsing splits from the right, so a path may hold "|". A kind that is not a number reads as 0,
  // and an empty or missing tag reads as -1.
  const Case cases[] = {
      {"/p/a.llvm|2|3", "/p/a.llvm", 2, 3},
      {"/p/a.log|4|", "/p/a.log", 4, -1},
      {"/p/a|b.llvm|2|-1", "/p/a|b.llvm", 2, -1},  // a path holding "|" stays whole
      {"/p/a.x|z|", "/p/a.x", 0, -1},
      {"/p/a.x", "/p/a.x", 0, -1},
  };
  for (const Case& c : cases) {
    const PendingEntry e = ParsePendingEntry(c.entry);
    EXPECT_EQ(e.path, c.path) << c.entry;
    EXPECT_EQ(e.kind, c.kind) << c.entry;
    EXPECT_EQ(e.tag, c.tag) << c.entry;
  }
}

class Poll : public ::testing::Test {
 protected:
  // Each test works in a fresh project, with a clang path set for the compile commands.
  void SetUp() override {
    m_ws.CreateProject(m_dir.Path("demo"), true);
    m_ws.Tools.CLangPath = "/usr/bin/clang";
  }
  // Adds the file through the workspace, then takes the last child of the C sources category as
  // the new node and gives it the tag.
  TreeNode* AddCSource(const std::string& path, NodeTag tag) {
    (void)m_ws.AddSources(nkCSources, {path});
    const TreeNode* parent = m_ws.Tree().NodeAt(m_ws.Tree().FindCategory(nkCSources));
    TreeNode* node = parent->Child(parent->ChildCount() - 1);
    node->SetTag(tag);
    return node;
  }
  // Compiling works on the selection, so the node is selected first. The click adds a pending
  // compiler entry for the source's output.
  void Compile(TreeNode* source) {
    m_ws.Tree().Select(source);
    (void)CLangcompileselectedClick(m_ws, m_runs);
  }
  // The LLVM nodes as "path tag".
  // Each LLVM node as the file it names and its tag.
  Texts LlvmNodes() const {
    Texts out;
    for (int i = 0; i < m_ws.Tree().Count(); ++i) {
      const TreeNode* node = m_ws.Tree().NodeAt(i);
      if (node->Kind() == nkLlvmFile)
        out.push_back(m_ws.ResolvedPath(node->Text()) + " " + std::to_string(node->Tag()));
    }
    return out;
  }
  // The result is the output path for a name in the project folder, the same text the pending
  // entries hold.
  std::string Out(const std::string& name) const { return m_ws.ProjectDir() + name; }
  void Touch(const std::string& path) const { std::ofstream(path) << "; llvm"; }
  // Writes a new file in place of the old one, as clang does.
  void Produce(const std::string& path) const {
    // Writing beside the target and renaming makes a new file rather than changing the old one in
    // place.
    std::ofstream(path + ".tmp") << "; llvm";
    std::filesystem::rename(path + ".tmp", path);
  }
  // Ends the i-th started run and lets the runs note it.
  void End(std::size_t i, int code, const std::string& err = {}) {
    // The runs learn that a run has ended only on Poll, so both happen here.
    m_launcher.End(i, code, err);
    m_runs.Poll();
  }

  TempDir m_dir;
  Workspace m_ws;
  FakeLauncher m_launcher;
  // Declared after the workspace and launcher it refers to, so those are built first.
  ToolRuns m_runs{m_ws, m_launcher};
  PendingPoll m_poll;
};

TEST_F(Poll, OnlyTheRunWhoseOutputExistsIsTaken) {
  Compile(AddCSource("/s/first.c", 0));
  Compile(AddCSource("/s/second.c", -1));
  // Neither output exists yet, so nothing is handled.
  EXPECT_FALSE(m_poll.TmrTimer(m_ws).handled);

  Touch(Out("second.llvm"));
  const PollResult result = m_poll.TmrTimer(m_ws);
  EXPECT_TRUE(result.handled);
  EXPECT_TRUE(result.treeChanged);
  EXPECT_EQ(result.path, Out("second.llvm"));
  EXPECT_EQ(LlvmNodes(), Texts{Out("second.llvm") + " -1"});
  // In the project folder: stored relative to it.
  EXPECT_EQ(m_ws.Tree().NodeAt(m_ws.Tree().FindCategory(nkLlvmFiles))->Child(0)->Text(), "second.llvm");
  // The entry still waiting keeps its compiler form with tag 0.
  EXPECT_EQ(m_ws.PendingList(), Texts{Out("first.llvm") + "|2|0"});
  EXPECT_EQ(PendingCount(m_ws), 1);
  EXPECT_EQ(m_ws.Tree().NodeAt(m_ws.Tree().FindCategory(nkLlvmFiles))->ChildCount(), 1);  // placeholder gone

  // The remaining entry's output is still absent, so it stays pending.
  EXPECT_FALSE(m_poll.TmrTimer(m_ws).handled);
  EXPECT_EQ(PendingCount(m_ws), 1);
}

TEST_F(Poll, CompileAllJoinsOneResultPerTickInTheOrderFound) {
  AddCSource("/s/a.c", 0);
  AddCSource("/s/b.c", -1);
  AddCSource("/s/c.c", 2);
  (void)CLangcompileallClick(m_ws, m_runs);
  ASSERT_EQ(PendingCount(m_ws), 3);

  // Only c.llvm exists on the first tick, so it is taken first although its entry comes last.
  Touch(Out("c.llvm"));
  EXPECT_TRUE(m_poll.TmrTimer(m_ws).handled);
  Touch(Out("a.llvm"));
  Touch(Out("b.llvm"));
  // With both outputs present, the tick takes a.llvm, the earlier entry, and leaves b.llvm for the
  // next tick.
  EXPECT_TRUE(m_poll.TmrTimer(m_ws).handled);
  EXPECT_EQ(LlvmNodes(), (Texts{Out("c.llvm") + " 2", Out("a.llvm") + " 0"}));
  EXPECT_TRUE(m_poll.TmrTimer(m_ws).handled);
  EXPECT_FALSE(m_poll.TmrTimer(m_ws).handled);
  EXPECT_EQ(LlvmNodes(), (Texts{Out("c.llvm") + " 2", Out("a.llvm") + " 0", Out("b.llvm") + " -1"}));
  EXPECT_EQ(PendingCount(m_ws), 0);
}

TEST_F(Poll, ALeftOverOutputIsNotTheResultOfARunStillGoing) {
  // Once linked to the runs, the poll also checks whether each output's run has ended.
  m_poll.SetRuns(&m_runs);
  TreeNode* source = AddCSource("/s/a.c", 1);
  // Written before the compile starts, so it is a leftover and not this run's output.
  Touch(Out("a.llvm"));
  Compile(source);
  EXPECT_FALSE(m_poll.TmrTimer(m_ws).handled);
  EXPECT_EQ(PendingCount(m_ws), 1);

  // Ending well without touching the old file is no result either.
  End(0, 0);
  // Exit code 0 with only the leftover file counts as failure, and the entry is dropped.
  EXPECT_EQ(m_runs.StateOf("/s/a.c").state, RunState::Failed);
  EXPECT_EQ(PendingCount(m_ws), 0);
  EXPECT_EQ(LlvmNodes(), Texts{});

  // This is launcher run 1. The output is replaced while the run is going, but it is only taken
  // after End.
  Compile(source);
  Produce(Out("a.llvm"));
  EXPECT_FALSE(m_poll.TmrTimer(m_ws).handled);  // still going
  End(1, 0);
  EXPECT_EQ(m_runs.StateOf("/s/a.c").state, RunState::Done);
  EXPECT_TRUE(m_poll.TmrTimer(m_ws).handled);
  EXPECT_EQ(LlvmNodes(), Texts{Out("a.llvm") + " 1"});
}

TEST_F(Poll, AFailedRunIsNeverSatisfiedAndARepeatedResultIsRefreshed) {
  m_poll.SetRuns(&m_runs);
  TreeNode* source = AddCSource("/s/a.c", 0);
  Compile(source);
  // Exit code 1 drops the entry at once, and the first error is the message of the diagnostic line
  // without its position.
  End(0, 1, "/s/a.c:2:5: error: expected ';'\n");
  EXPECT_EQ(m_ws.PendingList(), Texts{});
  EXPECT_EQ(m_runs.StateOf("/s/a.c").firstError, "expected ';'");

  // Two good runs for the same output, with tags 1 and 2, update the existing node instead of
  // adding another. One node with tag 2 remains.
  for (std::size_t run = 1; run <= 2; ++run) {
    source->SetTag(static_cast<NodeTag>(run));
    Compile(source);
    Produce(Out("a.llvm"));
    End(run, 0);
    EXPECT_TRUE(m_poll.TmrTimer(m_ws).handled);
    // Each run gives one result, so the second tick finds nothing.
    EXPECT_FALSE(m_poll.TmrTimer(m_ws).handled);
    // Marked as when the project was opened before the file was built: the result clears it.
    for (int i = 0; i < m_ws.Tree().Count(); ++i) {
      TreeNode* node = m_ws.Tree().NodeAt(i);
      if (node->Kind() == nkLlvmFile) {
        EXPECT_FALSE(node->Missing()) << run;
        node->SetMissing(true);
      }
    }
  }
  EXPECT_EQ(LlvmNodes(), Texts{Out("a.llvm") + " 2"});
}

TEST_F(Poll, ANewRunReplacesOneStillGoingForTheSameOutput) {
  m_poll.SetRuns(&m_runs);
  TreeNode* source = AddCSource("/s/a.c", 0);
  Compile(source);
  Compile(source);
  // Compiling the same source again stops the earlier run and keeps a single entry for the output.
  EXPECT_TRUE(m_launcher.runs[0]->stopped);
  m_runs.Poll();
  EXPECT_EQ(m_ws.PendingList(), Texts{Out("a.llvm") + "|2|0"});
  EXPECT_EQ(m_runs.StateOf("/s/a.c").state, RunState::Running);  // the stopped run does not speak for it

  // Forget takes the entry text, stops its run and removes the entry. After the next Poll, the
  // run's state reports "stopped".
  m_runs.Forget(m_ws.PendingList()[0]);
  EXPECT_TRUE(m_launcher.runs[1]->stopped);
  EXPECT_EQ(PendingCount(m_ws), 0);
  m_runs.Poll();
  EXPECT_EQ(m_runs.StateOf("/s/a.c").firstError, "stopped");
}

TEST_F(Poll, AResultJoinsTheProjectOpenWhenItArrives) {
  // The compile starts in demo, and another project is opened before the output appears.
  Compile(AddCSource("/s/a.c", 0));
  m_ws.CreateProject(m_dir.Path("other"), false);
  Touch(m_dir.Path("demo/a.llvm"));
  EXPECT_TRUE(m_poll.TmrTimer(m_ws).handled);
  EXPECT_EQ(m_ws.Tree().Root()->Text(), "other");
  // The output lies outside the open project's folder, so the node keeps the absolute path.
  EXPECT_EQ(LlvmNodes(), Texts{m_dir.Path("demo/a.llvm") + " 0"});
}

TEST_F(Poll, EntriesThatAddNothingAreStillDone) {
  struct Case {
    const char* what;
    std::string entry;
    bool withProject;
  };
  Touch(m_dir.Path("out.llvm"));
  Touch(m_dir.Path("prog.log"));  // no prog.obj beside it
  Touch(m_dir.Path("other"));
  // The cases run in order and only the last clears the project, which the earlier ones still
  // need.
  const Case cases[] = {
      {"assembler log without object list", m_dir.Path("prog.log") + "|4|", true},
      {"unknown kind", m_dir.Path("other") + "|7|", true},
      {"no LLVM category", m_dir.Path("out.llvm") + "|2|0", false},
  };
  for (const Case& c : cases) {
    // Without a project there is no LLVM category to add a node to.
    if (!c.withProject) m_ws.ClearProject();
    const int nodes = m_ws.Tree().Count();
    m_ws.PendingList() = {c.entry};
    const PollResult result = m_poll.TmrTimer(m_ws);
    EXPECT_TRUE(result.handled) << c.what;
    EXPECT_FALSE(result.treeChanged) << c.what;
    EXPECT_EQ(m_ws.Tree().Count(), nodes) << c.what;
    EXPECT_EQ(PendingCount(m_ws), 0) << c.what;
  }
}

TEST_F(Poll, AnUnreadableObjectListStaysPendingWithoutHoldingUpOthers) {
  // Opening the FIFO as the object list fails, so the assembler entry cannot be read.
  SKIP_ON_WINDOWS("a FIFO");
  const std::string list = m_dir.Path("prog.obj");
  m_dir.Write("alpha.BIN", "");
  Touch(m_dir.Path("prog.log"));
  ASSERT_EQ(::mkfifo(list.c_str(), 0600), 0);
  // The assembler entry comes first, ahead of the compile entry added next.
  m_ws.PendingList() = {m_dir.Path("prog.log") + "|4|"};
  Compile(AddCSource("/s/a.c", 0));
  Touch(Out("a.llvm"));

  // The read error escapes TmrTimer, and both entries remain.
  EXPECT_THROW(m_poll.TmrTimer(m_ws), VornelError);
  EXPECT_EQ(PendingCount(m_ws), 2);
  // The failed run waits behind the one that is ready, and is not reported twice.
  EXPECT_EQ(m_poll.TmrTimer(m_ws).path, Out("a.llvm"));
  // The assembler entry still fails, but the error is not thrown again and nothing is handled.
  const PollResult again = m_poll.TmrTimer(m_ws);
  EXPECT_FALSE(again.handled);
  EXPECT_EQ(m_ws.PendingList(), Texts{m_dir.Path("prog.log") + "|4|"});

  std::filesystem::remove(list);
  // A regular object list naming alpha, whose file exists, lets the entry join as one binary node.
  m_dir.Write("prog.obj", "0 alpha\n\tObject\n\nConfig=x\n\n");
  const PollResult harvested = m_poll.TmrTimer(m_ws);
  EXPECT_TRUE(harvested.handled);
  EXPECT_TRUE(harvested.treeChanged);
  EXPECT_EQ(m_ws.Tree().CountKind(nkBinary), 1);
  EXPECT_EQ(PendingCount(m_ws), 0);
}


// TakeReady takes every ready result in one pass, in list order, leaving
// what is not ready, still running or failed where it was.
TEST_F(Poll, TakeReadyJoinsEveryReadyEntryInOnePass) {
  SKIP_ON_WINDOWS("a FIFO");
  m_poll.SetRuns(&m_runs);
  const std::string list = m_dir.Path("prog.obj");
  Touch(m_dir.Path("prog.log"));
  ASSERT_EQ(::mkfifo(list.c_str(), 0600), 0);  // an object list that cannot be read
  Compile(AddCSource("/s/running.c", 0));      // still going: its old output is not its result
  Touch(Out("running.llvm"));
  // This is the running compile's entry. The other entries are put in front of it.
  const std::string running = m_ws.PendingList()[0];
  m_ws.PendingList().insert(m_ws.PendingList().begin(),
                            {Out("b.llvm") + "|2|1", m_dir.Path("prog.log") + "|4|", Out("absent.llvm") + "|2|0",
                             Out("a.llvm") + "|2|0"});
  Touch(Out("a.llvm"));
  Touch(Out("b.llvm"));

  Texts joined;
  Texts errors;
  // TakeReady calls the first callback for each result it joins and stops when that callback
  // returns false. It passes errors to the second callback and returns how many entries it joined.
  const auto take = [&](bool goOn) {
    return m_poll.TakeReady(
        m_ws,
        [&](const PollResult& result) {
          joined.push_back(result.path);
          return goOn;
        },
        [&](const std::string& error) { errors.push_back(error); });
  };
  // Told to stop after the first, it leaves the rest for the next call.
  EXPECT_EQ(take(false), 1);
  EXPECT_EQ(joined, Texts{Out("b.llvm")});
  EXPECT_EQ(errors, Texts{});
  // This pass reports the unreadable list once, leaves the absent output and the running compile,
  // and joins a.llvm.
  EXPECT_EQ(take(true), 1);
  EXPECT_EQ(joined, (Texts{Out("b.llvm"), Out("a.llvm")}));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("prog.obj"), std::string::npos) << errors[0];
  // Entries not joined keep their order.
  EXPECT_EQ(m_ws.PendingList(), (Texts{m_dir.Path("prog.log") + "|4|", Out("absent.llvm") + "|2|0", running}));
  EXPECT_EQ(LlvmNodes(), (Texts{Out("b.llvm") + " 1", Out("a.llvm") + " 0"}));

  // The same failure is not said again; once the list reads, the entry joins.
  EXPECT_EQ(take(true), 0);
  EXPECT_EQ(errors.size(), 1u);
  std::filesystem::remove(list);
  m_dir.Write("prog.obj", "0 alpha\n\tObject\n\nConfig=x\n\n");
  m_dir.Write("alpha.BIN", "");
  // The list now reads, so only that entry joins, and absent.llvm and the running compile remain.
  EXPECT_EQ(take(true), 1);
  EXPECT_EQ(m_ws.Tree().CountKind(nkBinary), 1);
  EXPECT_EQ(m_ws.PendingList(), (Texts{Out("absent.llvm") + "|2|0", running}));
}

}  // namespace
}  // namespace vornel
