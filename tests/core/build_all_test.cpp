/*
 * Tests BuildAll and its helpers end to end, with compiler, assembler and converter scripts
 * written by ToolFixtures. It covers planning runs under a parallel limit, joining their outputs
 * into the workspace tree and writing the process file only when nothing failed. BuildAllTest ties
 * a Workspace, ToolRuns and PendingPoll together and drives each build to its end through
 * RunBuildToEnd, while Concurrency records how many runs overlap. IncrementalBuildTest and
 * ConversionTest extend it to check what incremental builds rerun from the saved build state, and
 * how output folders, cleaning, exclusion and removal treat generated items. Separate tests cover
 * dependency-file parsing, failure text, generated-item order and output paths.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_stamp.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "project/workspace.h"
#include "temp_dir.h"
#include "tool_fixtures.h"
#include "formats/process_file_reader.h"
#include "formats/project_file.h"
#include "project/generated_items.h"
#include "project/removal.h"
#include "toolchain/build_all.h"
#include "toolchain/build_state.h"
#include "toolchain/clean.h"
#include "toolchain/compile_database.h"
#include "toolchain/compile_stamp.h"
#include "toolchain/output_paths.h"
#include "toolchain/pending_poll.h"
#include "toolchain/tool_commands.h"
#include "posix_only.h"

namespace vornel {
namespace {

// Counts the runs going at once.
class Concurrency : public ToolRunObserver {
 public:
  void RunStarted(const ToolRun& run) override {
    // Counts only runs that are not yet finished when reported, and keeps the highest number seen
    // at once in most.
    if (!run.finished) most = std::max(most, ++going);
  }
  void RunOutput(const ToolRun&, std::string_view) override {}
  void RunFinished(const ToolRun& run) override {
    // Only a run without a start failure is taken off, to match the runs RunStarted counted.
    if (run.startFailure.empty()) --going;
  }
  int going = 0;
  int most = 0;
};

class BuildAllTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_ws.CreateProject(m_dir.Path("demo"), true);
    m_ws.Tools.CLangPath = ToolFixtures::Compiler(m_dir);
    m_ws.Tools.AssmPath = ToolFixtures::Assembler(m_dir);
    // The poll and the observer are wired here, before any test builds, so that every run is seen
    // by m_concurrency.
    m_poll.SetRuns(&m_runs);
    m_runs.SetObserver(&m_concurrency);
  }
  void Add(NodeKind category, const std::string& name, const std::string& text) {
    (void)m_ws.AddSources(category, {m_dir.Write(name, text)});
  }
  // Returns the join errors the build reported. Successful builds are expected to give an empty
  // list.
  std::vector<std::string> Build(BuildAll& build) {
    std::vector<std::string> joinErrors;
    RunBuildToEnd(build, m_ws, m_runs, m_poll, [&](const std::string& e) { joinErrors.push_back(e); });
    return joinErrors;
  }
  // The process file is named after the project and written into the project folder.
  std::string ProcessPath() const { return m_ws.ProjectDir() + "demo.process"; }

  TempDir m_dir;
  Workspace m_ws;
  ProcessLauncher m_launcher;
  // m_runs is built from m_ws and m_launcher. It is declared after both, so they exist when it is
  // initialised.
  ToolRuns m_runs{m_ws, m_launcher};
  PendingPoll m_poll;
  Concurrency m_concurrency;
};

TEST_F(BuildAllTest, CompilesAssemblesJoinsAndWritesTheProcessFile) {
  Add(nkCSources, "a.c", "int a;\n");
  Add(nkCSources, "b.c", "int b;\n");
  Add(nkAssmSources, "boot.asm", "nop\n");
  BuildAll build(m_ws, m_runs, m_poll, 2);
  // Three runs: two compiles and one assembly.
  EXPECT_EQ(build.Planned(), 3);
  EXPECT_TRUE(Build(build).empty());

  EXPECT_EQ(build.GetState(), BuildAll::State::Succeeded) << build.StatusText();
  // With a limit of 2 and three runs, exactly two overlap at the peak.
  EXPECT_EQ(m_concurrency.most, 2);
  EXPECT_EQ(m_ws.Tree().CountKind(nkLlvmFile), 2);
  EXPECT_EQ(m_ws.Tree().CountKind(nkBinary), 1);
  EXPECT_TRUE(m_ws.PendingList().empty());
  EXPECT_TRUE(build.ProcessFile().written);
  EXPECT_TRUE(FileExists(ProcessPath()));
  // Only the fixed 37-character phrase is compared, because the path of the process file follows
  // it.
  EXPECT_EQ(build.StatusText().substr(0, 37), "Build finished. Process file written:");

  // Built again: the same nodes, refreshed rather than added.
  BuildAll again(m_ws, m_runs, m_poll);
  EXPECT_TRUE(Build(again).empty());
  EXPECT_EQ(again.GetState(), BuildAll::State::Succeeded);
  EXPECT_EQ(m_ws.Tree().CountKind(nkLlvmFile), 2);
  EXPECT_EQ(m_ws.Tree().CountKind(nkBinary), 1);
}

TEST_F(BuildAllTest, AFailedRunStopsTheBuildWithoutAProcessFile) {
  Add(nkCSources, "bad.c", "BROKEN\n");
  Add(nkCSources, "good.c", "int g;\n");
  Add(nkAssmSources, "boot.asm", "nop\n");
  // With one run at a time, bad.c starts first. Its failure stops the build before good.c or
  // boot.asm start, so Started is 1 out of 3 planned.
  BuildAll build(m_ws, m_runs, m_poll, 1);
  Build(build);

  EXPECT_EQ(build.GetState(), BuildAll::State::Failed);
  ASSERT_EQ(build.Failures().size(), 1u);
  EXPECT_EQ(build.Failures()[0].source, m_dir.Path("bad.c"));
  EXPECT_EQ(build.Failures()[0].reason, "bad.c failed: exit code 1, 1 error");
  EXPECT_EQ(build.Started(), 1);  // nothing more was started after the failure
  EXPECT_EQ(build.StatusText(), "Build failed: 1 of 3 runs failed; no process file written");
  EXPECT_FALSE(FileExists(ProcessPath()));
  EXPECT_TRUE(m_ws.PendingList().empty());
}

TEST_F(BuildAllTest, RunsGoingAtTheFailureEndAndJoinFirst) {
  Add(nkCSources, "good.c", "int g;\n");
  Add(nkCSources, "bad.c", "BROKEN\n");
  BuildAll build(m_ws, m_runs, m_poll);
  Build(build);
  EXPECT_EQ(build.GetState(), BuildAll::State::Failed);
  // Without a limit both runs start before the failure. The good one still finishes and joins its
  // LLVM file, but no process file follows.
  EXPECT_EQ(build.Started(), 2);
  EXPECT_EQ(m_ws.Tree().CountKind(nkLlvmFile), 1);
  EXPECT_FALSE(FileExists(ProcessPath()));
}

TEST_F(BuildAllTest, ToolsThatCannotStartAndResultsThatCannotJoinAreFailures) {
  SKIP_ON_WINDOWS("a FIFO");
  Add(nkAssmSources, "boot.asm", "nop\n");
  // The object list is a FIFO: it exists but is refused.
  m_ws.Tools.AssmPath = ToolFixtures::Script(m_dir, "fifo-as", "mkfifo \"${1%.*}.obj\"; echo x > \"${1%.*}.log\"\n");
  BuildAll build(m_ws, m_runs, m_poll);
  const std::vector<std::string> joinErrors = Build(build);
  EXPECT_EQ(build.GetState(), BuildAll::State::Failed);
  ASSERT_EQ(joinErrors.size(), 1u);
  ASSERT_EQ(build.Failures().size(), 1u);
  // A result that cannot be joined is reported twice: as a join error and as the build failure's
  // reason.
  EXPECT_EQ(build.Failures()[0].reason, joinErrors[0]);
  EXPECT_NE(joinErrors[0].find("boot.obj"), std::string::npos);

  // A compiler path that does not exist fails at start. The reason carries the quoted path and the
  // system's error text.
  m_ws.Tools.CLangPath = m_dir.Path("no-such-compiler");
  Add(nkCSources, "a.c", "int a;\n");
  BuildAll second(m_ws, m_runs, m_poll);
  Build(second);
  EXPECT_EQ(second.GetState(), BuildAll::State::Failed);
  EXPECT_EQ(second.Failures()[0].reason,
            "a.c failed: cannot start \"" + m_ws.Tools.CLangPath + "\": No such file or directory");
}

TEST_F(BuildAllTest, ObjectsLeftOutOfTheListFailTheBuildUnlessAllowed) {
  SKIP_ON_WINDOWS("a shell for its stand-in assembler");
  Add(nkAssmSources, "boot.asm", "nop\n");
  // A folder where the object list belongs: the run's objects cannot be taken in.
  m_ws.Tools.AssmPath = ToolFixtures::Script(m_dir, "folder-as", "mkdir -p \"${1%.*}.obj\"; echo x > \"${1%.*}.log\"\n");
  const std::string warning = "boot.asm: object list \"" + m_dir.Path("boot.obj") + "\": a folder";
  for (const MissingObjects missing : {MissingObjects::kRefuse, MissingObjects::kLeaveOut}) {
    BuildOptions options;
    options.missingObjects = missing;
    BuildAll build(m_ws, m_runs, m_poll, std::move(options));
    // No join error in either mode. A refusal comes from the objects left out, not from joining.
    EXPECT_EQ(Build(build), std::vector<std::string>{});
    EXPECT_EQ(build.Warnings().at(0), warning);
    if (missing == MissingObjects::kRefuse) {
      EXPECT_EQ(build.Warnings().size(), 1u);
      EXPECT_EQ(build.GetState(), BuildAll::State::Failed);
      ASSERT_EQ(build.Failures().size(), 1u);
      // With kRefuse, the left-out objects are a failure of their own besides the warning. With
      // kLeaveOut, the same warning lets the build succeed.
      EXPECT_EQ(BuildFailureText(build.Failures()[0]), "boot.asm: objects of its object list were left out");
      EXPECT_FALSE(FileExists(ProcessPath()));
    } else {
      EXPECT_EQ(build.GetState(), BuildAll::State::Succeeded);
    }
    // The run itself says so: its output, its diagnostics and its source's state.
    const ToolRun* run = m_runs.Find(build.RunIds().at(0));
    ASSERT_NE(run, nullptr);
    EXPECT_NE(run->output.find("warning: object list"), std::string::npos) << run->output;
    ASSERT_EQ(run->diagnostics.size(), 1u);
    EXPECT_EQ(run->diagnostics[0].severity, Severity::Warning);
    EXPECT_EQ(m_runs.StateOf(run->source).state, RunState::Warned);
    // rfind with position 0 matches only at the start, so this is a starts-with test.
    EXPECT_EQ(RunFooterText(*run).rfind("finished with warnings in ", 0), 0u);
  }
}

TEST_F(BuildAllTest, AProcessFileThatCannotBeWrittenFailsTheBuild) {
  (void)m_ws.AddBinaries({m_dir.Write("x.bin", "1")});  // without one no process file is written at all
  // A project folder that does not exist makes writing the process file fail after every run
  // succeeded.
  m_ws.SetProjectDir(m_dir.Path("gone/"));
  BuildAll build(m_ws, m_runs, m_poll);
  Build(build);
  EXPECT_EQ(build.GetState(), BuildAll::State::Failed);
  ASSERT_EQ(build.Failures().size(), 1u);
  // The failure belongs to no source, so its source is empty and the status text is the reason
  // alone.
  EXPECT_EQ(build.Failures()[0].source, "");
  EXPECT_EQ(build.StatusText(), "Build failed: " + build.Failures()[0].reason);
}

TEST_F(BuildAllTest, KeepGoingTriesEveryRunAndStillWritesNothing) {
  Add(nkCSources, "bad.c", "BROKEN\n");
  Add(nkCSources, "good.c", "int g;\n");
  Add(nkAssmSources, "boot.asm", "nop\n");
  BuildOptions options;
  // keepGoing with one run at a time: every run still starts after bad.c fails. The good results
  // join, but no process file is written.
  options.maxParallel = 1;
  options.keepGoing = true;
  BuildAll build(m_ws, m_runs, m_poll, options);
  Build(build);
  EXPECT_EQ(build.GetState(), BuildAll::State::Failed);
  EXPECT_EQ(build.Started(), 3);
  ASSERT_EQ(build.Failures().size(), 1u);
  EXPECT_EQ(build.Failures()[0].source, m_dir.Path("bad.c"));
  EXPECT_EQ(m_ws.Tree().CountKind(nkLlvmFile), 1);  // the good results joined
  EXPECT_EQ(m_ws.Tree().CountKind(nkBinary), 1);
  EXPECT_FALSE(FileExists(ProcessPath()));
  EXPECT_TRUE(m_ws.PendingList().empty());
}

TEST_F(BuildAllTest, SourcesOfOneNameInTwoFoldersAreRefusedBeforeAnyRun) {
  std::filesystem::create_directory(m_dir.Path("lib"));
  Add(nkCSources, "util.c", "int a;\n");
  Add(nkCSources, "lib/util.c", "int b;\n");
  // A repeated listing and the lib/../util.c spelling resolve to the same file. The plan is
  // therefore three runs: util.c, lib/util.c and main.c.
  Add(nkCSources, "util.c", "int a;\n");  // the same file twice is built once
  (void)m_ws.AddSources(nkCSources, {m_dir.Path("lib/../util.c")});  // and by another spelling
  Add(nkCSources, "main.c", "int m;\n");
  const std::string clash = "util.c: compiles to " + m_ws.ProjectDir() + "util.llvm as " + m_dir.Path("util.c") +
                            " does; rename one of them";
  BuildAll build(m_ws, m_runs, m_poll);
  Build(build);
  EXPECT_EQ(build.GetState(), BuildAll::State::Failed);
  // The clash is found while planning, so nothing starts.
  EXPECT_EQ(build.Started(), 0);
  ASSERT_EQ(build.Failures().size(), 1u);
  // The second source that maps to util.llvm is the one blamed. The first keeps the output.
  EXPECT_EQ(build.Failures()[0].source, m_dir.Path("lib/util.c"));
  EXPECT_EQ(BuildFailureText(build.Failures()[0]), clash);
  EXPECT_EQ(build.StatusText(), "Build failed: 1 of 3 runs failed; no process file written");

  // Going on, every other source is compiled; the one that would clash is not.
  BuildOptions options;
  options.keepGoing = true;
  BuildAll keepGoing(m_ws, m_runs, m_poll, options);
  Build(keepGoing);
  EXPECT_EQ(keepGoing.GetState(), BuildAll::State::Failed);
  // Going on starts util.c and main.c. lib/util.c stays out.
  EXPECT_EQ(keepGoing.Started(), 2);
  ASSERT_EQ(keepGoing.Failures().size(), 1u);
  EXPECT_EQ(BuildFailureText(keepGoing.Failures()[0]), clash);
  EXPECT_EQ(m_ws.Tree().CountKind(nkLlvmFile), 2);
  EXPECT_FALSE(FileExists(ProcessPath()));

  // The same file under two configurations would give one LLVM file for both.
  TreeNode* mainNode = nullptr;
  for (int i = 0; i < m_ws.Tree().Count(); ++i) {
    // The last match is kept. Since main.c is listed only once at this point, this is its first
    // listing.
    if (m_ws.Tree().NodeAt(i)->Text() == m_dir.Path("main.c")) mainNode = m_ws.Tree().NodeAt(i);
  }
  ASSERT_NE(mainNode, nullptr);
  Add(nkCSources, "main.c", "int m;\n");
  // Tag 1 gives the first listing a configuration other than the new listing's. Both would write
  // main.llvm, which adds a second failure after the name clash.
  mainNode->SetTag(1);
  BuildAll configs(m_ws, m_runs, m_poll);
  Build(configs);
  ASSERT_EQ(configs.Failures().size(), 2u);
  EXPECT_EQ(BuildFailureText(configs.Failures()[1]),
            "main.c: is listed with two configurations that both compile to " + m_ws.ProjectDir() + "main.llvm");
}

TEST_F(BuildAllTest, OnePathAsACAndAnAssmSourceIsBuiltAsBoth) {
  const std::string path = m_dir.Write("both.src", "int b;\n");
  (void)m_ws.AddSources(nkCSources, {path});
  (void)m_ws.AddSources(nkAssmSources, {path});
  BuildAll build(m_ws, m_runs, m_poll);
  // One compile and one assembly of the same path.
  EXPECT_EQ(build.Planned(), 2);
}

TEST_F(BuildAllTest, ExcludedSourcesAreNeitherCompiledNorAssembled) {
  Add(nkCSources, "a.c", "int a;\n");
  Add(nkCSources, "b.c", "int b;\n");
  Add(nkAssmSources, "boot.asm", "nop\n");
  Add(nkAssmSources, "data.asm", "nop\n");
  const auto sources = m_ws.Tree().NodesOfKind(IsExcludableKind);
  // Going by the outputs expected below, entries 1 and 3 are b.c and data.asm. Only a.c and
  // boot.asm are planned.
  ASSERT_EQ(m_ws.SetExcluded({sources[1], sources[3]}, true), 2u);
  BuildAll build(m_ws, m_runs, m_poll);
  EXPECT_EQ(build.Planned(), 2);
  EXPECT_TRUE(Build(build).empty());
  ASSERT_EQ(build.GetState(), BuildAll::State::Succeeded) << build.StatusText();
  const auto llvm = m_ws.Tree().NodesOfKind(nkLlvmFile);
  ASSERT_EQ(llvm.size(), 1u);
  EXPECT_EQ(FileNameWithoutExt(ExtractFileName(llvm[0]->Text())), "a");
  const auto objects = m_ws.Tree().NodesOfKind(nkBinary);
  ASSERT_EQ(objects.size(), 1u);
  // The object is named from the source's base name with the extension .BIN.
  EXPECT_EQ(ExtractFileName(objects[0]->Text()), "boot.BIN");
}

TEST_F(BuildAllTest, TheObjectsOfAnExcludedAssemblerSourceAreNotInTheImage) {
  // In two folders: an object list's folder tells whose objects are whose.
  for (const char* folder : {"boot", "data"}) std::filesystem::create_directory(m_dir.Path(folder));
  Add(nkAssmSources, "boot/boot.asm", "nop\n");
  Add(nkAssmSources, "data/data.asm", "nop\n");
  const auto build = [&] {
    BuildAll all(m_ws, m_runs, m_poll);
    EXPECT_TRUE(Build(all).empty());
    EXPECT_EQ(all.GetState(), BuildAll::State::Succeeded) << all.StatusText();
    EXPECT_TRUE(all.ProcessFile().written) << all.StatusText();
    return all.ProcessFile();
  };
  // Before any exclusion, no object is left out and the image holds both.
  ASSERT_EQ(build().excludedObjects.size(), 0u);
  const ProcessFileInfo both = ReadProcessFile(ProcessPath());
  ASSERT_EQ(both.objects.size(), 2u);

  ASSERT_EQ(m_ws.SetExcluded({m_ws.Tree().NodesOfKind(nkAssmSource)[1]}, true), 1u);
  const ProcessFileResult without = build();
  // The object stays in the project, left out of the image while its source is out of the build.
  EXPECT_EQ(m_ws.Tree().CountKind(nkBinary), 2);
  // After excluding data.asm, its object node stays in the tree but is listed as left out of the
  // image.
  EXPECT_EQ(without.excludedObjects, std::vector<std::string>{m_dir.Path("data/data.BIN")});
  const ProcessFileInfo one = ReadProcessFile(ProcessPath());
  ASSERT_EQ(one.objects.size(), 1u);
  // The object that remains is boot's, the first of the two.
  EXPECT_EQ(one.objects[0].name, both.objects[0].name);
  EXPECT_NE(one.objects[0].name, both.objects[1].name);

  m_ws.SetExcluded(m_ws.Tree().NodesOfKind(nkAssmSource), false);
  EXPECT_TRUE(build().excludedObjects.empty());
  EXPECT_EQ(ReadProcessFile(ProcessPath()).objects.size(), 2u);
}

TEST_F(BuildAllTest, AnObjectLeftOutFailsTheBuildOnlyWhenRefused) {
  Add(nkAssmSources, "boot.asm", "nop\n");
  const std::string gone = m_dir.Write("gone.BIN", "x");
  ASSERT_TRUE(m_ws.AddBinaries({gone}).empty());
  // The listed binary is deleted from disk, so writing the process file has to skip it.
  ASSERT_EQ(std::remove(gone.c_str()), 0);
  for (const MissingObjects missing : {MissingObjects::kRefuse, MissingObjects::kLeaveOut}) {
    BuildOptions options;
    options.missingObjects = missing;
    BuildAll build(m_ws, m_runs, m_poll, options);
    Build(build);
    // Both modes report the skipped object. Only kRefuse turns it into a failed build with no
    // process file.
    EXPECT_EQ(build.ProcessFile().skipped, std::vector<std::string>{gone});
    if (missing == MissingObjects::kRefuse) {
      EXPECT_EQ(build.GetState(), BuildAll::State::Failed);
      EXPECT_FALSE(FileExists(ProcessPath()));
    } else {
      EXPECT_EQ(build.GetState(), BuildAll::State::Succeeded);
      EXPECT_TRUE(FileExists(ProcessPath()));
    }
  }
}

class IncrementalBuildTest : public BuildAllTest {
 protected:
  void SetUp() override {
    BuildAllTest::SetUp();
    header = m_dir.Write("shared.h", "#define N 1\n");
    // The DEP line makes shared.h a dependency of a.c. Touching the header must then recompile
    // only a.c.
    Add(nkCSources, "a.c", "DEP " + header + "\nint a;\n");
    Add(nkCSources, "b.c", "int b;\n");
    Add(nkAssmSources, "boot.asm", "nop\n");
  }
  // Builds and returns the sources that were compiled, in start order.
  std::vector<std::string> Compiled(BuildAll::State expected = BuildAll::State::Succeeded) {
    LetFileClockPass();
    BuildOptions options;
    options.incremental = true;
    BuildAll build(m_ws, m_runs, m_poll, options);
    Build(build);
    EXPECT_EQ(build.GetState(), expected) << build.StatusText();
    std::vector<std::string> compiled;
    // Only compile runs are collected. The assembly of boot.asm is ignored here.
    for (int id : build.RunIds()) {
      const ToolRun* run = m_runs.Find(id);
      if (run->kind == RunKind::Compile) compiled.push_back(ExtractFileName(run->source));
    }
    // Each of the three sources is either up to date or has a run.
    EXPECT_EQ(build.UpToDate().size() + build.RunIds().size(), 3u);
    lastUpToDate = build.UpToDate();
    return compiled;
  }
  // Makes a file newer than every output, as an edit would.
  void Touch(const std::string& path, const std::string& text) {
    // The file is rewritten until its modification time is strictly later than a.llvm's. A write
    // within the same clock tick would otherwise look unchanged.
    const std::string output = m_ws.ProjectDir() + "a.llvm";
    do {
      std::ofstream(path, std::ios::binary) << text;
    } while (StampOf(path).modifiedNs <= StampOf(output).modifiedNs);
  }
  // The build state as the last build left it.
  std::string StatePath() const { return ProjectOutputPath(m_ws, ProjectOutput::kBuildState); }
  bool Stamped(const std::string& output) const {
    BuildState state;
    // The state is loaded fresh from disk on each call, so it reflects the last build only.
    state.Load(StatePath());
    return state.Find(m_ws.ProjectDir() + output) != nullptr;
  }
  using Names = std::vector<std::string>;
  std::string header;
  std::vector<std::string> lastUpToDate;
};

TEST_F(IncrementalBuildTest, CompilesOnlyWhatChanged) {
  EXPECT_EQ(Compiled(), (Names{"a.c", "b.c"}));
  EXPECT_TRUE(FileExists(m_ws.ProjectDir() + "a.llvm.d"));
  EXPECT_TRUE(Stamped("a.llvm"));

  // A second build with nothing changed compiles nothing, and all three sources are reported up to
  // date in plan order.
  EXPECT_EQ(Compiled(), Names{});
  EXPECT_EQ(lastUpToDate, (Names{m_dir.Path("a.c"), m_dir.Path("b.c"), m_dir.Path("boot.asm")}));
  EXPECT_EQ(m_ws.Tree().CountKind(nkLlvmFile), 2);  // up-to-date outputs joined, not added twice
  EXPECT_TRUE(m_ws.PendingList().empty());

  Touch(header, "#define N 2\n");
  EXPECT_EQ(Compiled(), Names{"a.c"});
  Touch(m_dir.Path("b.c"), "int b2;\n");
  EXPECT_EQ(Compiled(), Names{"b.c"});

  // An option changed shapes every compile; a launcher does not.
  m_ws.Tools.CLangParams = "-O1 " + m_ws.Tools.CLangParams;
  EXPECT_EQ(Compiled(), (Names{"a.c", "b.c"}));
  m_ws.Tools.CLangLauncher = "env";
  EXPECT_EQ(Compiled(), Names{});
}

TEST_F(IncrementalBuildTest, AnyDoubtCompilesAgain) {
  EXPECT_EQ(Compiled(), (Names{"a.c", "b.c"}));
  const std::string dir = m_ws.ProjectDir();
  // An output that is no longer as its run left it is not vouched for.
  std::ofstream(dir + "a.llvm", std::ios::binary) << "written by someone else";
  std::ofstream(dir + "b.llvm.d", std::ios::binary) << "garbage without a colon";
  EXPECT_EQ(Compiled(), (Names{"a.c", "b.c"}));
  // Nor is anything once the state is gone or damaged.
  std::remove(StatePath().c_str());
  EXPECT_EQ(Compiled(), (Names{"a.c", "b.c"}));
  std::string state = ReadFileText(StatePath());
  // XOR with 1 flips the low bit of the middle byte. The damaged state vouches for nothing, so
  // both sources compile.
  state[state.size() / 2] ^= 1;
  std::ofstream(StatePath(), std::ios::binary) << state;
  EXPECT_EQ(Compiled(), (Names{"a.c", "b.c"}));

  // A header that is gone compiles every time; a failed compile leaves no
  // stamp to vouch for the old output.
  std::remove(header.c_str());
  Touch(m_dir.Path("b.c"), "BROKEN\n");
  EXPECT_EQ(Compiled(BuildAll::State::Failed), (Names{"a.c", "b.c"}));
  EXPECT_FALSE(Stamped("b.llvm"));
  EXPECT_TRUE(FileExists(dir + "b.llvm"));
  EXPECT_EQ(Compiled(BuildAll::State::Failed), (Names{"a.c", "b.c"}));
}

// compile_commands.json is made again when its commands or the file itself
// changed, and left alone otherwise.
TEST_F(IncrementalBuildTest, TheCompileDatabaseIsMadeAgainOnlyWhenItOrItsCommandsChanged) {
  Compiled();
  const std::string path = CompileDatabasePath(m_ws);
  const std::string text = ReadFileText(path);
  const FileStamp written = StampOf(path);
  EXPECT_EQ(Compiled(), Names{});
  // The database is not rewritten when nothing changed, so its stamp stays equal.
  EXPECT_EQ(StampOf(path), written);

  // Replacing the database by hand makes the next build write it back in full, even though nothing
  // compiles.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "[]\n";
  EXPECT_EQ(Compiled(), Names{});
  EXPECT_EQ(ReadFileText(path), text);

  m_ws.Tools.CLangParams = "-O1 " + m_ws.Tools.CLangParams;
  EXPECT_EQ(Compiled(), (Names{"a.c", "b.c"}));
  EXPECT_NE(ReadFileText(path).find("\"-O1\""), std::string::npos);
}

// The stamp's copy of a header list longer than one read holds all of it.
TEST_F(IncrementalBuildTest, ALongHeaderListIsCopiedWhole) {
  EXPECT_EQ(Compiled(), (Names{"a.c", "b.c"}));
  std::string text;
  std::string last;
  // 500 headers with long names push a.c's dependency file past 32768 bytes, which is checked
  // below.
  for (int i = 0; i < 500; ++i) {
    last = m_dir.Write("header_" + std::to_string(i) + "_with_a_name_long_enough_to_fill_the_list.h", "");
    text += "DEP " + last + "\n";
  }
  Touch(m_dir.Path("a.c"), text + "int a;\n");
  EXPECT_EQ(Compiled(), Names{"a.c"});
  ASSERT_GT(FileSize(m_ws.ProjectDir() + "a.llvm.d").value_or(0), 32768u);
  EXPECT_EQ(Compiled(), Names{});
  // Touching the last header in the list recompiles a.c. This proves the end of the long list was
  // kept.
  Touch(last, "#define LAST 1\n");
  EXPECT_EQ(Compiled(), Names{"a.c"});
}

// An assembly stands while its log, its object list and every object the
// list names are newer than the source and its command is unchanged.
TEST_F(IncrementalBuildTest, AnAssemblyRunsAgainWhenAnyOfItsResultsIsOld) {
  SKIP_ON_WINDOWS("symbolic links any user may make");
  Compiled();
  // Reports true when boot.asm was not up to date, meaning it was assembled again.
  const auto assembled = [this] {
    Compiled();
    return std::find(lastUpToDate.begin(), lastUpToDate.end(), m_dir.Path("boot.asm")) == lastUpToDate.end();
  };
  EXPECT_FALSE(assembled());
  const struct {
    const char* name;
    std::function<void()> change;
  } rows[] = {
      {"source edited", [&] { Touch(m_dir.Path("boot.asm"), "nop\nnop\n"); }},
      {"object gone", [&] { std::remove(m_dir.Path("boot.BIN").c_str()); }},
      {"list gone", [&] { std::remove(m_dir.Path("boot.obj").c_str()); }},
      {"state gone", [&] { std::remove(StatePath().c_str()); }},
      {"log written since", [&] { std::ofstream(m_dir.Path("boot.log"), std::ios::app) << "more\n"; }},
      {"other assembler command",
       [&] {
         // The same assembler by another path: the command differs.
         const std::string link = m_dir.Path("other-as");
         // A link to the same assembler changes the command's path, so the assembly reruns.
         ASSERT_EQ(::symlink(m_ws.Tools.AssmPath.c_str(), link.c_str()), 0);
         m_ws.Tools.AssmPath = link;
       }},
  };
  for (const auto& row : rows) {
    row.change();
    // Each change must cause one reassembly. The build after it must find everything up to date
    // again.
    EXPECT_TRUE(assembled()) << row.name;
    EXPECT_FALSE(assembled()) << row.name;
  }
  // However often it reran, boot's object stays a single node.
  EXPECT_EQ(m_ws.Tree().CountKind(nkBinary), 1);
}

TEST(DependencyFile, NamesTheInputsAfterEachRulesColon) {
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> files;
  } rows[] = {
      {"one line", "out.llvm: a.c b.h\n", {"a.c", "b.h"}},
      {"continued lines", "out.llvm: a.c \\\n  /inc/b.h \\\r\n c.h\n", {"a.c", "/inc/b.h", "c.h"}},
      {"escapes", "out: my\\ file.c cost$$.h \\#x.h\n", {"my file.c", "cost$.h", "#x.h"}},
      {"a colon inside a target", "C:/out.llvm: a.c\n", {"a.c"}},
      {"two rules", "a.o: a.c\nb.o: b.c\n", {"a.c", "b.c"}},
      {"no colon", "garbage", {}},
      {"empty", "", {}},
  };
  // Parses each rule's inputs after its colon. For example, "C:/out.llvm: a.c" gives a.c, because
  // the colon after the drive letter is taken as part of the target.
  for (const auto& row : rows) EXPECT_EQ(ParseDependencyFile(row.text), row.files) << row.name;
}

}  // namespace
}  // namespace vornel

TEST(BuildFailureText, NamesTheSourceOnceAndLeavesTheProcessFileAlone) {
  // A reason that already starts with the source's file name is kept as it is. Otherwise the file
  // name and ": " are put in front, and an empty source leaves the reason alone.
  EXPECT_EQ(vornel::BuildFailureText({"/p/bad.c", "bad.c failed: exit code 1, 1 error"}), "bad.c failed: exit code 1, 1 error");
  EXPECT_EQ(vornel::BuildFailureText({"/p/boot.asm", "Cannot open file \"/p/boot.obj\""}),
            "boot.asm: Cannot open file \"/p/boot.obj\"");
  EXPECT_EQ(vornel::BuildFailureText({"", "Process file not written: x"}), "Process file not written: x");
}

namespace vornel {
namespace {

// Many sources, a source listed twice (its first listing counts) and made items
// that stand out of order: put in order once, and left alone after that.
TEST(GeneratedItemsOrder, ManySourcesComeBackInSourceOrderAndAnOrderedTreeIsLeftAlone) {
  TempDir dir;
  constexpr int kSources = 300;
  std::string text = "[Global Settings]\nName=demo\n[C-sources]\n";
  // Writes File0=s0.c| up to File299=s299.c|. File300 repeats s5.c, whose first listing counts.
  for (int i = 0; i < kSources; ++i) text += "File" + std::to_string(i) + "=s" + std::to_string(i) + ".c|\n";
  text += "File" + std::to_string(kSources) + "=s5.c|\n";
  std::string llvm = "[LLVM files]\n";
  std::string generated = "[Generated files]\n";
  // Backwards, the duplicate's item among them, and one of a source that is gone.
  std::vector<std::string> made;
  // 301 items in reverse order: s299 down to s0, then an item made from sgone.c, which no source
  // lists.
  for (int i = kSources - 1; i >= 0; --i) made.push_back(std::to_string(i));
  made.push_back("gone");
  for (std::size_t n = 0; n < made.size(); ++n) {
    const std::string key = "File" + std::to_string(n) + "=out/s" + made[n] + ".llvm";
    llvm += key + "|\n";
    generated += key + "|s" + made[n] + ".c\n";
  }
  const std::string path = dir.Dir() + "demo.project";
  std::ofstream(path, std::ios::binary) << text << llvm << generated;
  Workspace ws;
  ASSERT_TRUE(OpenProject(ws, path));
  ASSERT_EQ(ws.Tree().CountKind(nkLlvmFile), kSources + 1);
  std::vector<std::string> sources;
  ws.Tree().ForEachNode(nkCSource, [&](const TreeNode* node) { sources.push_back(node->Text()); });
  // The views refer into sources, which must outlive them.
  const std::vector<std::string_view> views(sources.begin(), sources.end());
  ws.ClearModified();

  const GeneratedItemsResult first = OrderGeneratedItems(ws, views);
  // The first call puts the 300 items in source order and removes the orphan sgone item.
  EXPECT_TRUE(first.reordered);
  EXPECT_EQ(first.removed, (std::vector<std::string>{"out/sgone.llvm"}));
  std::vector<std::string> order;
  for (const TreeNode* node : ws.Tree().NodesOfKind(nkLlvmFile)) order.push_back(node->Text());
  std::vector<std::string> expected;
  for (int i = 0; i < kSources; ++i) expected.push_back("out/s" + std::to_string(i) + ".llvm");
  EXPECT_EQ(order, expected);

  ws.ClearModified();
  const GeneratedItemsResult second = OrderGeneratedItems(ws, views);
  EXPECT_FALSE(second.reordered);
  EXPECT_TRUE(second.removed.empty());
  // On an already ordered tree, nothing moves and the workspace is not marked modified.
  EXPECT_FALSE(ws.Modified());
}

TEST(OutputBase, MirrorsTheSourcesFoldersBelowTheOutputFolder) {
  struct Row {
    const char* name;
    const char* folder;
    const char* source;
    const char* base;
  };
  const Row rows[] = {
      {"no output folder: the project folder, flat", "", "/p/src/a/x.c", "/p/x"},
      {"inside: mirrored", "out", "/p/src/a/x.c", "/p/out/src/a/x"},
      {"same name, other folder", "out", "/p/src/b/x.c", "/p/out/src/b/x"},
      {"at the top", "out/", "/p/x.c", "/p/out/x"},
      {"nested output folder", "build/./gen", "/p/x.c", "/p/build/gen/x"},
      {"outside: its whole folder", "out", "/q/lib/x.c", "/p/out/_outside/q/lib/x"},
      {"outside, a sibling of the project folder's name", "out", "/pp/x.c", "/p/out/_outside/pp/x"},
      {"climbing out is taken apart first", "out", "/p/src/../../q/x.c", "/p/out/_outside/q/x"},
      {"a dot part and a doubled slash are taken apart", "out", "/p/src/./a//x.c", "/p/out/src/a/x"},
      {"a name that starts with dots is a name", "out", "/p/src/..a/.x/x.c", "/p/out/src/..a/.x/x"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // For example, folder "out" and source /p/src/a/x.c give /p/out/src/a/x: the path below the
    // project, without extension, under the folder. Sources outside the project go below _outside
    // with their full path.
    EXPECT_EQ(OutputBase("/p/", row.folder, row.source), row.base);
  }
  for (const char* bad : {"/tmp/out", "..", "../out", "out/../../x", "C:\\out"}) {
    SCOPED_TRACE(bad);
    // Absolute paths, paths climbing out of the project and backslash drive paths are refused.
    EXPECT_NE(OutputFolderProblem(bad), "");
  }
  for (const char* good : {"", "out", "out/../gen", "./out/"}) {
    SCOPED_TRACE(good);
    // "out/../gen" still ends inside the project, so it is accepted.
    EXPECT_EQ(OutputFolderProblem(good), "");
  }
}

TEST_F(BuildAllTest, SameNamedSourcesBuildIntoTheMirroredOutputFolder) {
#ifdef _WIN32
  GTEST_SKIP() << "KNOWN WINDOWS FAULT: the output folder's paths are joined with '/' and an outside source's drive letter; open, see the notes";
#endif
  ProjectOptions options;
  options.outputFolder = "out";
  m_ws.SetOptions(options);
  const std::string project = m_ws.ProjectDir();
  ASSERT_TRUE(CreateDir(project + "a") && CreateDir(project + "b"));
  Add(nkCSources, "demo/a/util.c", "int a;\n");
  Add(nkCSources, "demo/b/util.c", "int b;\n");
  Add(nkCSources, "lib.c", "int l;\n");  // outside the project folder
  BuildAll build(m_ws, m_runs, m_poll);
  Build(build);
  EXPECT_EQ(build.Failures().size(), 0u) << BuildFailureText(build.Failures().front());
  EXPECT_EQ(build.Started(), 3);
  // lib.c lies outside the project folder, so its whole absolute path is kept under out/_outside.
  const std::string outside = project + "out/_outside" + m_dir.Path("lib.llvm");
  for (const std::string& made : {project + "out/a/util.llvm", project + "out/b/util.llvm", outside}) {
    SCOPED_TRACE(made);
    EXPECT_TRUE(FileExists(made));
  }
  EXPECT_FALSE(FileExists(project + "util.llvm"));
  EXPECT_EQ(m_ws.Tree().CountKind(nkLlvmFile), 3);

  // A folder outside the project is refused before anything runs.
  options.outputFolder = "../elsewhere";
  m_ws.SetOptions(options);
  BuildAll outsideFolder(m_ws, m_runs, m_poll);
  Build(outsideFolder);
  EXPECT_EQ(outsideFolder.GetState(), BuildAll::State::Failed);
  EXPECT_EQ(outsideFolder.Started(), 0);
  ASSERT_EQ(outsideFolder.Failures().size(), 1u);
  EXPECT_EQ(outsideFolder.Failures()[0].reason,
            "the output folder \"../elsewhere\" lies outside the project folder (\"Output folder\" in Project > "
            "Build options, [Build options] of " + project + "demo.project)");
  // As is one that is a link to elsewhere.
  options.outputFolder = "linked";
  m_ws.SetOptions(options);
  // The link points at the test folder, which lies outside the project, so a name that looks
  // inside is refused too.
  ASSERT_EQ(::symlink(m_dir.Path("").c_str(), (project + "linked").c_str()), 0);
  BuildAll linked(m_ws, m_runs, m_poll);
  Build(linked);
  EXPECT_EQ(linked.Started(), 0);
  ASSERT_EQ(linked.Failures().size(), 1u);
  EXPECT_NE(linked.Failures()[0].reason.find("leads outside the project folder"), std::string::npos);
}

TEST_F(BuildAllTest, AnOutputThatWouldReplaceAListedFileFailsAndNamesBoth) {
  Add(nkCSources, "data.c", "int d;\n");
  Add(nkCSources, "other.c", "int o;\n");
  // An object file the user added, where data.c's output would go.
  const std::string listed = m_dir.Write("demo/data.llvm", "kept");
  ASSERT_TRUE(m_ws.AddBinaries({listed}).empty());
  BuildAll build(m_ws, m_runs, m_poll);
  Build(build);
  EXPECT_EQ(build.GetState(), BuildAll::State::Failed);
  EXPECT_EQ(build.Started(), 0);
  ASSERT_EQ(build.Failures().size(), 1u);
  EXPECT_EQ(BuildFailureText(build.Failures()[0]),
            "data.c: its output " + listed + " would replace data.llvm" +
                ", which the project lists; rename one of them or set an output folder (Project > Build options)");
  // The build fails before any run, so the user's file keeps its contents.
  EXPECT_EQ(ReadFileText(listed), "kept");
}

}  // namespace
}  // namespace vornel

namespace vornel {
namespace {

// The whole chain: each C source compiled, converted and assembled into the
// output folder, its results marked with the source they came from.
class ConversionTest : public BuildAllTest {
 protected:
  void SetUp() override {
    BuildAllTest::SetUp();
    m_ws.Tools.Llvm2AsmPath = ToolFixtures::Converter(m_dir);
    ProjectOptions options;
    options.outputFolder = "out";
    m_ws.SetOptions(options);
  }
  BuildAll::State BuildIncrementally(BuildOptions options = {}) {
    options.incremental = true;
    // The test's files are written within the clock's tick of the build: taken as settled.
    options.fileClock = [] { return FileClockNow() + 60'000'000'000; };
    m_build = std::make_unique<BuildAll>(m_ws, m_runs, m_poll, options);
    Build(*m_build);
    // Every build failure becomes a test failure showing its text.
    for (const BuildFailure& failure : m_build->Failures()) ADD_FAILURE() << BuildFailureText(failure);
    return m_build->GetState();
  }
  std::vector<std::string> Texts(NodeKind kind) const {
    std::vector<std::string> texts;
    // Each entry is the node's text and, after " <- ", the source it was made from. User items
    // show nothing after the arrow.
    for (const TreeNode* node : m_ws.Tree().NodesOfKind(kind)) texts.push_back(node->Text() + " <- " + node->MadeFrom());
    return texts;
  }
  std::vector<std::string> Started(RunKind kind) const {
    std::vector<std::string> sources;
    for (int id : m_build->RunIds()) {
      const ToolRun* run = m_runs.Find(id);
      if (run && run->kind == kind) sources.push_back(ExtractFileName(run->source));
    }
    return sources;
  }
  std::unique_ptr<BuildAll> m_build;
};

TEST_F(ConversionTest, EachSourceBecomesAnObjectAndStaysUpToDateByTheSameRule) {
#ifdef _WIN32
  GTEST_SKIP() << "KNOWN WINDOWS FAULT: the output folder's paths are joined with '/' and an outside source's drive letter; open, see the notes";
#endif
  Add(nkCSources, "demo/a.c", "int a;\n");
  ASSERT_TRUE(CreateDir(m_ws.ProjectDir() + "lib"));
  Add(nkCSources, "demo/lib/b.c", "int b;\n");
  ASSERT_EQ(BuildIncrementally(), BuildAll::State::Succeeded);
  // Six runs: two sources, each compiled, converted and assembled.
  EXPECT_EQ(m_build->Planned(), 6);
  EXPECT_TRUE(m_build->Notes().empty());
  EXPECT_EQ(Texts(nkLlvmFile), (std::vector<std::string>{"out/a.llvm <- a.c", "out/lib/b.llvm <- lib/b.c"}));
  EXPECT_EQ(Texts(nkAssmSource), (std::vector<std::string>{"out/a.asm <- a.c", "out/lib/b.asm <- lib/b.c"}));
  EXPECT_EQ(Texts(nkBinary), (std::vector<std::string>{"out/a.BIN <- a.c", "out/lib/b.BIN <- lib/b.c"}));
  // The chain passes the source text through to the object, so the object's contents follow the
  // source.
  EXPECT_EQ(ReadFileText(m_ws.ProjectDir() + "out/lib/b.BIN"), "int b;\n");
  EXPECT_TRUE(FileExists(ProcessPath()));

  // Nothing changed: nothing runs, and nothing joins twice.
  ASSERT_EQ(BuildIncrementally(), BuildAll::State::Succeeded);
  EXPECT_EQ(m_build->Started(), 0);
  EXPECT_EQ(m_ws.Tree().CountKind(nkBinary), 2);

  // The converter's options changed: every conversion and its assembly run, no compile.
  ProjectOptions options = m_ws.Options();
  // The quoted 'core one' becomes one argument, as the command checked below shows.
  options.converterOptions = "--target 'core one'";
  m_ws.SetOptions(options);
  ASSERT_EQ(BuildIncrementally(), BuildAll::State::Succeeded);
  EXPECT_TRUE(Started(RunKind::Compile).empty());
  EXPECT_EQ(Started(RunKind::Convert), (std::vector<std::string>{"a.llvm", "b.llvm"}));
  EXPECT_EQ(Started(RunKind::Assemble).size(), 2u);
  const ToolRun* converted = m_runs.Find(m_build->RunIds().front());
  ASSERT_NE(converted, nullptr);
  EXPECT_EQ(converted->command.args,
            (std::vector<std::string>{"--target", "core one", m_ws.ProjectDir() + "out/a.llvm", "-o",
                                      m_ws.ProjectDir() + "out/a.asm"}));

  // An LLVM file touched since its run: compiled again, then converted.
  const std::string llvm = m_ws.ProjectDir() + "out/lib/b.llvm";
  const std::string text = ReadFileText(llvm);
  const std::int64_t built = StampOf(m_ws.ProjectDir() + "out/lib/b.asm").modifiedNs;
  do {
    std::ofstream(llvm, std::ios::binary) << text;
  } while (StampOf(llvm).modifiedNs <= built);
  ASSERT_EQ(BuildIncrementally(), BuildAll::State::Succeeded);
  EXPECT_EQ(Started(RunKind::Compile), (std::vector<std::string>{"b.c"}));
  EXPECT_EQ(Started(RunKind::Convert), (std::vector<std::string>{"b.llvm"}));

  // A source edited: its whole chain runs, and its object follows.
  const std::string a = m_ws.ProjectDir() + "a.c";
  const std::int64_t objectBuilt = StampOf(m_ws.ProjectDir() + "out/a.BIN").modifiedNs;
  do {
    std::ofstream(a, std::ios::binary) << "int a;\nint more;\n";
  } while (StampOf(a).modifiedNs <= objectBuilt);
  // An edited source reruns its whole chain, and the object takes the new text.
  ASSERT_EQ(BuildIncrementally(), BuildAll::State::Succeeded);
  EXPECT_EQ(Started(RunKind::Compile), (std::vector<std::string>{"a.c"}));
  EXPECT_EQ(Started(RunKind::Convert), (std::vector<std::string>{"a.llvm"}));
  EXPECT_EQ(ReadFileText(m_ws.ProjectDir() + "out/a.BIN"), "int a;\nint more;\n");

  // The marks travel with the project file.
  SaveProject(m_ws);
  Workspace reopened;
  OpenProject(reopened, ProjectFilePath(m_ws));
  std::vector<std::string> marks;
  reopened.Tree().ForEachNode([&](const TreeNode* node) {
    if (node->Generated()) marks.push_back(node->Text() + " <- " + node->MadeFrom());
  });
  // All six generated nodes keep their marks through saving and reopening.
  EXPECT_EQ(marks.size(), 6u);

  // Without a converter the build stops at the LLVM files, and says so once.
  m_ws.Tools.Llvm2AsmPath.clear();
  ASSERT_EQ(BuildIncrementally(), BuildAll::State::Succeeded);
  // Without a converter only the two compiles are planned, and one note explains why.
  EXPECT_EQ(m_build->Planned(), 2);
  EXPECT_EQ(m_build->Notes(),
            (std::vector<std::string>{"LLVM files are not converted: no LLVM to ASSM path is set (Settings > Settings)"}));
}

TEST_F(ConversionTest, ConvertedOutputsNeverReplaceTheUsersFiles) {
  ProjectOptions flat;
  // Default options: no output folder, so outputs land beside the project file.
  m_ws.SetOptions(flat);  // outputs beside the project file
  Add(nkCSources, "demo/boot.c", "int b;\n");
  Add(nkAssmSources, "demo/boot.asm", "; the user's\n");
  BuildAll build(m_ws, m_runs, m_poll);
  Build(build);
  EXPECT_EQ(build.Started(), 0);
  ASSERT_EQ(build.Failures().size(), 1u);
  // The converter would write the project folder's boot.asm, which the project lists as a source.
  // The build refuses before any run.
  EXPECT_EQ(BuildFailureText(build.Failures()[0]),
            "boot.c: its output " + m_ws.ProjectDir() +
                "boot.asm would replace boot.asm, which the project lists; rename one of them or set an output "
                "folder (Project > Build options)");
  EXPECT_EQ(ReadFileText(m_ws.ProjectDir() + "boot.asm"), "; the user's\n");
}

// The runs end in another order from one build to the next; the tree, the
// project file and the image do not.
TEST_F(ConversionTest, GeneratedItemsStandInSourceOrderWhateverOrderTheRunsEnd) {
#ifdef _WIN32
  GTEST_SKIP() << "KNOWN WINDOWS FAULT: the output folder's paths are joined with '/' and an outside source's drive letter; open, see the notes";
#endif
  Add(nkCSources, "demo/first.c", "DELAY 0.4\nint first;\n");
  Add(nkCSources, "demo/second.c", "int second;\n");
  ASSERT_TRUE(m_ws.AddBinaries({m_dir.Write("demo/own.BIN", "mine")}).empty());
  m_ws.ExportList().push_back("main:0:0:");  // the user's object, wherever the made ones join
  std::vector<std::string> images;
  std::vector<std::string> projects;
  for (const char* slow : {"first", "second"}) {
    SCOPED_TRACE(slow);
    for (const char* name : {"first", "second"}) {
      // The slow source gets a DELAY line, so the two builds finish their runs in opposite orders.
      const std::string text = std::string(name == std::string(slow) ? "DELAY 0.4\n" : "") + "int " + name + ";\n";
      std::ofstream(m_ws.ProjectDir() + name + ".c", std::ios::binary) << text;
    }
    BuildOptions options;
    // rebuildAll makes every run go on both passes, even though the previous outputs exist.
    options.rebuildAll = true;
    ASSERT_EQ(BuildIncrementally(options), BuildAll::State::Succeeded);
    EXPECT_EQ(Texts(nkBinary), (std::vector<std::string>{"own.BIN <- ", "out/first.BIN <- first.c",
                                                          "out/second.BIN <- second.c"}));
    EXPECT_EQ(m_ws.ObjectNames(), (std::vector<std::string>{"own", "first", "second"}));
    EXPECT_EQ(m_ws.ExportList().front(), "main:0:0:");
    images.push_back(ReadFileText(ProcessPath()));
    SaveProject(m_ws);
    projects.push_back(ReadFileText(ProjectFilePath(m_ws)));
  }
  // Both images and both saved project files must match byte for byte.
  EXPECT_EQ(images[0], images[1]);
  EXPECT_EQ(projects[0], projects[1]);
}

TEST_F(ConversionTest, WhatAnExcludedSourceMadeIsNotInTheImage) {
  Add(nkCSources, "demo/keep.c", "int k;\n");
  Add(nkCSources, "demo/out.c", "int o;\n");
  ASSERT_EQ(BuildIncrementally(), BuildAll::State::Succeeded);
  ASSERT_EQ(ReadProcessFile(ProcessPath()).objects.size(), 2u);
  ASSERT_EQ(m_ws.SetExcluded({m_ws.Tree().NodesOfKind(nkCSource).back()}, true), 1u);

  ASSERT_EQ(BuildIncrementally(), BuildAll::State::Succeeded);
  // The source stays, out of the build; what it made is neither in the tree nor in the image.
  EXPECT_EQ(m_ws.Tree().CountKind(nkCSource), 2);
  EXPECT_EQ(Texts(nkBinary), (std::vector<std::string>{"out/keep.BIN <- keep.c"}));
  const std::string why = " left the project: the source it was made from is excluded from the build";
  // Each of the three items made from the excluded source leaves with a note, while the source
  // itself stays.
  EXPECT_EQ(m_build->Notes(), (std::vector<std::string>{"out/out.llvm" + why, "out/out.asm" + why, "out/out.BIN" + why}));
  EXPECT_EQ(ReadProcessFile(ProcessPath()).objects.size(), 1u);

  // Back in the build: made again, and in the image again.
  m_ws.SetExcluded(m_ws.Tree().NodesOfKind(nkCSource), false);
  ASSERT_EQ(BuildIncrementally(), BuildAll::State::Succeeded);
  EXPECT_EQ(ReadProcessFile(ProcessPath()).objects.size(), 2u);
}

TEST_F(ConversionTest, WhatARemovedSourceMadeLeavesAtTheNextBuild) {
#ifdef _WIN32
  GTEST_SKIP() << "KNOWN WINDOWS FAULT: the output folder's paths are joined with '/' and an outside source's drive letter; open, see the notes";
#endif
  Add(nkCSources, "demo/keep.c", "int k;\n");
  Add(nkCSources, "demo/gone.c", "int g;\n");
  ASSERT_EQ(BuildIncrementally(), BuildAll::State::Succeeded);
  ASSERT_EQ(m_ws.Tree().CountKind(nkBinary), 2);
  m_ws.ExportList().push_back("k:0:0:");
  m_ws.ExportList().push_back("g:0:1:");
  TreeNode* gone = m_ws.Tree().NodesOfKind(nkCSource).back();
  ASSERT_EQ(gone->Text(), "gone.c");
  ASSERT_TRUE(RemoveFromProject(m_ws, gone));

  ASSERT_EQ(BuildIncrementally(), BuildAll::State::Succeeded);
  EXPECT_EQ(Texts(nkLlvmFile), (std::vector<std::string>{"out/keep.llvm <- keep.c"}));
  EXPECT_EQ(Texts(nkAssmSource), (std::vector<std::string>{"out/keep.asm <- keep.c"}));
  EXPECT_EQ(Texts(nkBinary), (std::vector<std::string>{"out/keep.BIN <- keep.c"}));
  const std::string why = " left the project: the source it was made from is no longer in it";
  EXPECT_EQ(m_build->Notes(), (std::vector<std::string>{"out/gone.llvm" + why, "out/gone.asm" + why,
                                                         "out/gone.BIN" + why}));
  // The image holds no object of it, and its export lost its object.
  EXPECT_EQ(ReadProcessFile(ProcessPath()).objects.size(), 1u);
  // The removed source's objects are gone, so the object field of its export, 1, is emptied.
  EXPECT_EQ(m_ws.ExportList(), (std::vector<std::string>{"k:0:0:", "g:0::"}));
}

}  // namespace
}  // namespace vornel

namespace vornel {
namespace {

// Lists every entry below the folder by its name relative to the folder, sorted and without lock
// files. The folder is expected to end with a separator.
std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().string().substr(folder.size());
    if (!name.ends_with(".lock")) names.push_back(name);  // the lock of the command that cleans
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(ConversionTest, CleanDeletesExactlyWhatBuildsMade) {
  Add(nkCSources, "demo/a.c", "int a;\n");
  ASSERT_TRUE(CreateDir(m_ws.ProjectDir() + "lib"));
  Add(nkCSources, "demo/lib/b.c", "int b;\n");
  Add(nkAssmSources, "demo/boot.asm", "; the user's\n");
  ASSERT_TRUE(m_ws.AddBinaries({m_dir.Write("demo/own.BIN", "mine")}).empty());
  SaveProject(m_ws);
  const std::vector<std::string> before = Listing(m_ws.ProjectDir());
  ASSERT_EQ(BuildIncrementally(), BuildAll::State::Succeeded);
  // Index 2 is the first made object, after own.BIN and boot.BIN.
  m_ws.ExportList().push_back("f:0:2:");  // the first made object, after own.BIN and boot.BIN
  ASSERT_GT(Listing(m_ws.ProjectDir()).size(), before.size() + 10);

  const CleanResult listed = Clean(m_ws, true);
  // A dry run counts six items, the three made from each of a.c and b.c, and deletes nothing.
  EXPECT_EQ(listed.itemsRemoved, 6);
  EXPECT_TRUE(FileExists(m_ws.ProjectDir() + "out/a.BIN"));  // -n deletes nothing
  EXPECT_EQ(m_ws.Tree().CountKind(nkBinary), 4);

  const CleanResult cleaned = Clean(m_ws, false);
  EXPECT_TRUE(cleaned.failures.empty());
  // The real clean deletes exactly what the dry run listed.
  EXPECT_EQ(cleaned.deleted, listed.deleted);
  // The harvest of the user's boot.asm made boot.BIN an object of the project: it stays, as own.BIN does.
  std::vector<std::string> expected = before;
  expected.push_back("boot.BIN");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Listing(m_ws.ProjectDir()), expected);
  EXPECT_EQ(ReadFileText(m_ws.ProjectDir() + "boot.asm"), "; the user's\n");
  EXPECT_EQ(Texts(nkBinary), (std::vector<std::string>{"own.BIN <- ", "boot.BIN <- "}));
  EXPECT_EQ(m_ws.Tree().CountKind(nkLlvmFile), 0);
  // Cleaning leaves the export as it was, even while its object is gone.
  EXPECT_EQ(m_ws.ExportList().front(), "f:0:2:");

  // The next build is a clean build, and the export finds its object again.
  ASSERT_EQ(BuildIncrementally(), BuildAll::State::Succeeded);
  // Seven runs: three for each C source and the assembly of boot.asm. a.BIN returns at index 2,
  // where the export expects it.
  EXPECT_EQ(m_build->Started(), 7);
  EXPECT_EQ(Texts(nkBinary)[2], "out/a.BIN <- a.c");
}

}  // namespace
}  // namespace vornel

namespace vornel {
namespace {

TEST_F(ConversionTest, ConvertSelectedRunsTheOneStepOnAnLlvmNode) {
  Add(nkCSources, "demo/one.c", "int one;\n");
  ASSERT_EQ(BuildIncrementally(), BuildAll::State::Succeeded);
  const std::string made = m_ws.ProjectDir() + "out/one.asm";
  ASSERT_EQ(std::remove(made.c_str()), 0);
  TreeNode* llvm = m_ws.Tree().NodesOfKind(nkLlvmFile).front();
  m_ws.Tree().Select(llvm);
  const std::vector<int> ids = ConvertselectedClick(m_ws, m_runs);
  ASSERT_EQ(ids.size(), 1u);
  // Polls and waits up to 100 at a time until the single conversion run reports finished.
  while (!m_runs.Find(ids[0])->finished) {
    m_runs.Poll();
    m_runs.Wait(100);
  }
  EXPECT_FALSE(m_runs.Find(ids[0])->Failed()) << RunOutcomeText(*m_runs.Find(ids[0]));
  EXPECT_EQ(RunOutcomeText(*m_runs.Find(ids[0])), "one.llvm converted");
  EXPECT_EQ(ReadFileText(made), "int one;\n");
  m_ws.Tools.Llvm2AsmPath.clear();
  // With no converter set, a run is still created and fails with a message naming both places the
  // path is set.
  const std::vector<int> unset = ConvertselectedClick(m_ws, m_runs);
  ASSERT_EQ(unset.size(), 1u);
  EXPECT_EQ(RunOutcomeText(*m_runs.Find(unset[0])),
            "one.llvm failed: no LLVM to ASSM converter is set (\"LLVM to ASSM path\" in Settings > Settings, "
            "[Pathes] llvm2asm in the settings file)");
}

}  // namespace
}  // namespace vornel
