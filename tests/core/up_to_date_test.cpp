// The up-to-date rule on a fake launcher and a fake file clock: the test
// plays the compiler (it writes the output and the dependency file, then ends
// the run), so an edit can fall exactly inside a run, and no test sleeps.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "fake_launcher.h"
#include "platform/file_stamp.h"
#include "project/project_outputs.h"
#include "project/workspace.h"
#include "temp_dir.h"
#include "toolchain/build_all.h"
#include "toolchain/pending_poll.h"

namespace vornel {
namespace {

class UpToDateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_ws.CreateProject(m_dir.Path("demo"), true);
    m_ws.Tools.CLangPath = "/usr/bin/clang";
    m_poll.SetRuns(&m_runs);
    m_header = m_dir.Write("inc.h", "#define N 1\n");
    m_source = m_dir.Write("a.c", "#include \"inc.h\"\n");
    (void)m_ws.AddSources(nkCSources, {m_source});
  }

  BuildOptions Options(bool rebuildAll = false) {
    BuildOptions options;
    options.incremental = true;
    options.rebuildAll = rebuildAll;
    options.fileClock = [this] { return m_clock; };
    return options;
  }
  // Why a.c would run in a build planned now; empty when it is up to date.
  std::string Reason(bool rebuildAll = false) {
    const BuildPlan plan = PlanBuild(m_ws, Options(rebuildAll));
    return plan.items.at(0).reason;
  }
  std::string Output() const { return m_ws.ProjectDir() + "a.llvm"; }

  // One build: a run of a.c, if it needs one, during which duringRun is
  // done; the "compiler" then writes the output and names the inputs.
  void Build(const std::function<void()>& duringRun = {}) {
    const std::size_t before = m_launcher.runs.size();
    BuildAll build(m_ws, m_runs, m_poll, Options());
    build.Step();
    if (m_launcher.runs.size() > before) {
      if (duringRun) duringRun();
      std::ofstream(Output(), std::ios::binary) << "; llvm " << m_launcher.runs.size() << "\n";
      std::ofstream(Output() + ".d", std::ios::binary) << Output() << ": " << m_source << " inc.h\n";
      m_launcher.End(m_launcher.runs.size() - 1, 0);
    }
    for (int i = 0; i < 100 && !build.Done(); ++i) {
      m_runs.Poll();
      (void)m_poll.TakeReady(m_ws, {}, {});
      build.Step();
    }
    ASSERT_TRUE(build.Done());
    ASSERT_NE(build.GetState(), BuildAll::State::Failed) << build.StatusText();
  }

  TempDir m_dir;
  Workspace m_ws;
  FakeLauncher m_launcher;
  ToolRuns m_runs{m_ws, m_launcher};
  PendingPoll m_poll;
  // Well after every file the test writes: their stamps are settled.
  std::int64_t m_clock = FileClockNow() + 3'600'000'000'000;
  std::string m_header, m_source;
};

TEST_F(UpToDateTest, AStandingOutputAndEveryReasonToRunAgain) {
  EXPECT_EQ(Reason(), "output missing");
  Build();
  // The dependency file's relative path is taken from the project folder.
  EXPECT_EQ(m_launcher.calls.at(0).workingDir + TempDir::kSeparator, m_ws.ProjectDir());
  EXPECT_EQ(Reason(), "input missing: inc.h");
  std::ofstream(m_ws.ProjectDir() + "inc.h", std::ios::binary) << "#define N 1\n";
  Build();
  EXPECT_EQ(Reason(), "");
  EXPECT_EQ(Reason(true), "Rebuild all");

  std::ofstream(m_ws.ProjectDir() + "inc.h", std::ios::binary) << "#define N 22\n";
  EXPECT_EQ(Reason(), "input changed: inc.h (size 12 -> 13)");
  Build();
  m_ws.Tools.CLangParams = "-O2 -emit-llvm -S -o";
  EXPECT_EQ(Reason(), "command changed");
  Build();
  std::ofstream(Output(), std::ios::app | std::ios::binary) << "; touched\n";
  EXPECT_EQ(Reason(), "output changed since its run");
  Build();
  std::remove(ProjectOutputPath(m_ws, ProjectOutput::kBuildState).c_str());
  EXPECT_EQ(Reason(), "no record of an earlier run");
}

// The stamp is the input's as the run started: an edit while the compile
// runs is not taken for what the compile read.
TEST_F(UpToDateTest, AnEditDuringTheRunIsBuiltAgain) {
  std::ofstream(m_ws.ProjectDir() + "inc.h", std::ios::binary) << "#define N 1\n";
  Build([this] { std::ofstream(m_source, std::ios::app | std::ios::binary) << "int edited;\n"; });
  EXPECT_EQ(Reason(), "input changed: " + m_source + " (size 17 -> 29)");
  Build();
  EXPECT_EQ(Reason(), "");
}

// A header put back as an older copy (a restore, cp -p, a checkout that
// keeps times) is older than the output, yet not what the output was made of.
TEST_F(UpToDateTest, AHeaderReplacedByAnOlderCopyIsBuiltAgain) {
  const std::string header = m_ws.ProjectDir() + "inc.h";
  std::ofstream(header, std::ios::binary) << "#define N 1\n";
  Build();
  ASSERT_EQ(Reason(), "");
  std::ofstream(header, std::ios::binary) << "#define N 2\n";  // same size
#ifdef _WIN32
  std::filesystem::last_write_time(header, std::filesystem::last_write_time(header) - std::chrono::hours(24 * 365 * 20));
#else
  const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, header.c_str(), old, 0), 0);
#endif
  EXPECT_EQ(Reason(), "input changed: inc.h (replaced by an older copy)");
}

// Within the clock tick the run started in, an edit of the same size leaves
// no trace in the times: such an input gets no stamp and runs again once.
TEST_F(UpToDateTest, AnInputChangedInTheTickOfTheStartIsBuiltAgain) {
  std::ofstream(m_ws.ProjectDir() + "inc.h", std::ios::binary) << "#define N 1\n";
  m_clock = StampOf(m_source).changedNs;  // the start's tick equals the source's change time
  Build();
  EXPECT_EQ(Reason(), "input changed: " + m_source + " (changed during its run)");
  m_clock += 3'600'000'000'000;
  Build();
  EXPECT_EQ(Reason(), "");
}

}  // namespace
}  // namespace vornel
