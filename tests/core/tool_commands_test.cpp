/*
 * Checks how the tool commands turn the workspace's settings, project options and selected tree
 * nodes into program paths and argument vectors, and which runs and pending entries follow. A
 * FakeLauncher records each start instead of running it, so the tests read the program and
 * arguments it was handed. Paths are made native with N so the same expectations hold on Windows.
 * The ShellWords and EditorCommand tests need no workspace.
 */
#include <gtest/gtest.h>

#include "fake_launcher.h"
#include "platform/files.h"
#include "project/workspace.h"
#include "temp_dir.h"
#include "text/shell_words.h"
#include "toolchain/tool_commands.h"
#include "toolchain/tool_runs.h"

namespace vornel {
namespace {

// A path as the program writes it on this system.
std::string N(const std::string& path) { return TempDir::Native(path); }

using Args = std::vector<std::string>;

// Each test gets a fresh project in a temporary folder whose name holds a space, with fixed
// compiler and assembler paths. m_runs is declared after m_ws and m_launcher because members are
// built in declaration order and it takes references to both.
class ToolCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    m_ws.CreateProject(m_dir.Path("my project"), true);
    m_ws.Tools.CLangPath = N("/usr/bin/clang");
    m_ws.Tools.AssmPath = N("/opt/vornel/assm");
  }
  // The new source is the last child of its category node, because AddSources appends.
  TreeNode* AddSource(NodeKind category, const std::string& path) {
    (void)m_ws.AddSources(category, {path});
    const TreeNode* parent = m_ws.Tree().NodeAt(m_ws.Tree().FindCategory(category));
    return parent->Child(parent->ChildCount() - 1);
  }
  std::string Dir() const { return m_ws.ProjectDir(); }

  TempDir m_dir;
  Workspace m_ws;
  FakeLauncher m_launcher;
  ToolRuns m_runs{m_ws, m_launcher};
};

// The source path holds a space, a semicolon, '$' and quotes, yet reaches the launcher as one
// argument. The settings text is split on spaces and tabs, and the output is the source's base
// name with ".llvm" in the project folder. commandLine joins the words with spaces and no quoting,
// so it is only for display. The pending entry ends with the source's tag, here 2.
TEST_F(ToolCommands, CompileSelectedKeepsEveryPathOneArgument) {
  TreeNode* source = AddSource(nkCSources, N("/s d/x; rm -rf $HOME 'q'.c"));
  source->SetTag(2);
  m_ws.Tools.CLangParams = " -O0  -emit-llvm\t-S -o";
  m_ws.Tree().Select(source);

  const std::vector<int> ids = CLangcompileselectedClick(m_ws, m_runs);

  const std::string output = Dir() + "x; rm -rf $HOME 'q'.llvm";
  ASSERT_EQ(m_launcher.calls.size(), 1u);
  EXPECT_EQ(m_launcher.calls[0].program, N("/usr/bin/clang"));
  EXPECT_EQ(m_launcher.calls[0].args,
            (Args{"-c", N("/s d/x; rm -rf $HOME 'q'.c"), "-O0", "-emit-llvm", "-S", "-o", output}));
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(m_runs.Find(ids[0])->command.commandLine,
            N("/usr/bin/clang -c /s d/x; rm -rf $HOME 'q'.c -O0 -emit-llvm -S -o ") + output);
  EXPECT_EQ(m_ws.PendingList(), Args{output + "|2|2"});
}

// The third argument of CLangCommand adds "-MMD -MF OUTPUT.d" before "-o". With a launcher set,
// the launcher becomes the program and the compiler path its first argument; once it is cleared,
// the compiler is the program again.
TEST_F(ToolCommands, ALauncherRunsTheCompilerAndDependencyFilesSitBesideTheOutput) {
  m_ws.Tools.CLangPath = N("/usr/bin/clang");
  m_ws.Tools.CLangLauncher = "distcc";
  const ToolCommand command = CLangCommand(m_ws, N("/s/-a.c"), true, -1);
  const std::string output = Dir() + "-a.llvm";
  EXPECT_EQ(command.program, "distcc");
  EXPECT_TRUE(command.launched);
  EXPECT_EQ(command.args, (Args{N("/usr/bin/clang"), "-c", N("/s/-a.c"), "-O0", "-emit-llvm", "-S", "-MMD", "-MF",
                                output + ".d", "-o", output}));
  EXPECT_EQ(command.commandLine,
            "distcc " + N("/usr/bin/clang -c /s/-a.c") + " -O0 -emit-llvm -S -MMD -MF " + output + ".d -o " + output);

  m_ws.Tools.CLangLauncher.clear();
  const ToolCommand plain = CLangCommand(m_ws, N("/s/-a.c"), false, -1);
  EXPECT_EQ(plain.program, N("/usr/bin/clang"));
  EXPECT_FALSE(plain.launched);
  EXPECT_EQ(plain.args, (Args{"-c", N("/s/-a.c"), "-O0", "-emit-llvm", "-S", "-o", output}));
}

// "./" is put only before a path that starts with '-', so a tool cannot read it as an option. With
// no project folder the output name starts with '-' too, and gets the same prefix.
TEST_F(ToolCommands, APathStartingWithADashIsNotAnOption) {
  const struct {
    std::string path, argument;
  } cases[] = {{"-rf.c", "./-rf.c"}, {"-", "./-"}, {"a-b.c", "a-b.c"}, {N("/s/-x.c"), N("/s/-x.c")}, {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(PathArgument(c.path), c.argument) << c.path;

  m_ws.SetProjectDir("");  // the output then is a bare name
  m_ws.Tree().Select(AddSource(nkCSources, "-O3.c"));
  (void)CLangcompileselectedClick(m_ws, m_runs);
  ASSERT_EQ(m_launcher.calls.size(), 1u);
  EXPECT_EQ(m_launcher.calls[0].args.back(), "./-O3.llvm");
}

// failWith makes the fake launcher refuse to start. The run still gets an id but is marked failed
// with the launcher's reason, and its pending entry is dropped.
TEST_F(ToolCommands, AToolThatCannotStartFailsAndLeavesNothingPending) {
  TreeNode* source = AddSource(nkCSources, N("/s/a.c"));
  m_ws.Tree().Select(source);
  m_launcher.failWith = "No such file or directory";

  const std::vector<int> ids = CLangcompileselectedClick(m_ws, m_runs);

  ASSERT_EQ(ids.size(), 1u);
  const ToolRun* run = m_runs.Find(ids[0]);
  EXPECT_TRUE(run->Failed());
  EXPECT_EQ(RunOutcomeText(*run), "a.c failed: cannot start \"" + N("/usr/bin/clang") + "\": No such file or directory");
  EXPECT_EQ(m_runs.StateOf(N("/s/a.c")).state, RunState::Failed);
  EXPECT_TRUE(m_ws.PendingList().empty());
}

// The compile-all commands go through their category in tree order and leave the last source
// selected. The output drops only the final extension ("two.x.c" becomes "two.x.llvm"), and a name
// without one just gains ".llvm". An untagged source adds -1 to its entry. The pending list grows
// across both commands, 3 + 2 = 5.
TEST_F(ToolCommands, CompileAllSelectsEachSourceInTreeOrder) {
  AddSource(nkCSources, N("/s/one.c"))->SetTag(0);
  AddSource(nkCSources, N("/s/two.x.c"));
  TreeNode* last = AddSource(nkCSources, N("/t/three"));
  last->SetTag(1);
  TreeNode* assm = AddSource(nkAssmSources, N("/s/b.assm"));
  TreeNode* assm2 = AddSource(nkAssmSources, N("/s/c.assm"));
  m_ws.Tree().Select(assm);

  EXPECT_EQ(CLangcompileallClick(m_ws, m_runs).size(), 3u);

  ASSERT_EQ(m_launcher.calls.size(), 3u);
  EXPECT_EQ(m_launcher.calls[0].args[1], N("/s/one.c"));
  EXPECT_EQ(m_launcher.calls[1].args[1], N("/s/two.x.c"));
  EXPECT_EQ(m_launcher.calls[2].args[1], N("/t/three"));
  EXPECT_EQ(m_ws.PendingList(),
            (Args{Dir() + "one.llvm|2|0", Dir() + "two.x.llvm|2|-1", Dir() + "three.llvm|2|1"}));
  EXPECT_EQ(m_ws.Tree().Selected(), last);

  EXPECT_EQ(AssemblercompileallClick(m_ws, m_runs).size(), 2u);
  ASSERT_EQ(m_launcher.calls.size(), 5u);
  EXPECT_EQ(m_launcher.calls[3].args, Args{N("/s/b.assm")});
  EXPECT_EQ(m_launcher.calls[4].args, Args{N("/s/c.assm")});
  EXPECT_EQ(m_ws.Tree().Selected(), assm2);
  EXPECT_EQ(m_ws.PendingList().size(), 5u);
}

// A C or ASSM source compiles only itself, while its category node compiles every source under it.
// The root starts nothing.
TEST_F(ToolCommands, F7RunsTheCommandThatFitsTheSelection) {
  TreeNode* c = AddSource(nkCSources, N("/s/a.c"));
  AddSource(nkCSources, N("/s/b.c"));
  TreeNode* assm = AddSource(nkAssmSources, N("/s/c.assm"));
  const struct {
    const char* what;
    TreeNode* selected;
    Args firstArgs;
    std::size_t runs;
  } cases[] = {
      {"C source", c, {"-c", N("/s/a.c")}, 1},
      {"C category", c->Parent(), {"-c", N("/s/a.c")}, 2},
      {"ASSM source", assm, {N("/s/c.assm")}, 1},
      {"ASSM category", assm->Parent(), {N("/s/c.assm")}, 1},
      {"root", m_ws.Tree().Root(), {}, 0},
  };
  for (const auto& cs : cases) {
    m_launcher.calls.clear();
    m_ws.Tree().Select(cs.selected);
    EXPECT_EQ(CompileCurrentClick(m_ws, m_runs).size(), cs.runs) << cs.what;
    ASSERT_EQ(m_launcher.calls.size(), cs.runs) << cs.what;
    if (cs.runs == 0) continue;
    const Args& args = m_launcher.calls[0].args;
    EXPECT_EQ(Args(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(cs.firstArgs.size())), cs.firstArgs)
        << cs.what;
  }
}

// %f and %l are replaced by the file and the line. When the command has no %f, the file is
// appended as a last word, and "%%" is left as written. An empty command gives no words at all.
TEST(EditorCommand, FileAndLineTakeTheirPlaces) {
  const struct {
    const char* command;
    Args args;
  } cases[] = {
      {"code --goto %f:%l", {"code", "--goto", "/p/a b.c:12"}},
      {"  emacsclient  +%l %f", {"emacsclient", "+12", "/p/a b.c"}},
      {"kate", {"kate", "/p/a b.c"}},
      {"ed %l%%x", {"ed", "12%%x", "/p/a b.c"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(EditorCommandArgs(c.command, "/p/a b.c", 12), c.args) << c.command;
}

// A compile-selected command whose kind does not match the selected node starts nothing and queues
// nothing.
TEST_F(ToolCommands, CompileSelectedNeedsItsKindSelected) {
  AddSource(nkCSources, N("/s/a.c"));
  TreeNode* assm = AddSource(nkAssmSources, N("/s/b.assm"));
  m_ws.Tree().Select(assm);
  EXPECT_TRUE(CLangcompileselectedClick(m_ws, m_runs).empty());
  m_ws.Tree().Select(assm->Parent());
  EXPECT_TRUE(AssemblercompileselectedClick(m_ws, m_runs).empty());
  EXPECT_TRUE(m_launcher.calls.empty());
  EXPECT_TRUE(m_ws.PendingList().empty());
}

// The earlier log beside the source is deleted before the run. The pending entry names the log,
// with an empty last field.
TEST_F(ToolCommands, AssemblerDeletesTheOldLogAndAwaitsTheNewOne) {
  const std::string source = m_dir.Write("prog v1.assm", "");
  const std::string log = m_dir.Write("prog v1.log", "old");
  m_ws.Tree().Select(AddSource(nkAssmSources, source));

  EXPECT_EQ(AssemblercompileselectedClick(m_ws, m_runs).size(), 1u);

  EXPECT_FALSE(FileExists(log));
  ASSERT_EQ(m_launcher.calls.size(), 1u);
  EXPECT_EQ(m_launcher.calls[0].program, N("/opt/vornel/assm"));
  EXPECT_EQ(m_launcher.calls[0].args, Args{source});
  EXPECT_EQ(m_ws.PendingList(), Args{log + "|4|"});
}

// With no assembler path the run fails at once, even through the real ProcessLauncher. Its command
// line is the empty program followed by a space and the source.
TEST_F(ToolCommands, AssemblerWithoutAPathFailsAtOnce) {
  m_ws.Tools.AssmPath.clear();
  m_ws.Tree().Select(AddSource(nkAssmSources, N("/s/b.assm")));
  ProcessLauncher launcher;
  m_runs.SetLauncher(launcher);

  const std::vector<int> ids = AssemblercompileselectedClick(m_ws, m_runs);

  ASSERT_EQ(ids.size(), 1u);
  const ToolRun* run = m_runs.Find(ids[0]);
  EXPECT_EQ(run->command.commandLine, N(" /s/b.assm"));
  // SettingsFile is set only after the assembler run started. That run's message still says "the
  // settings file", while the later compile names the path, so the text is fixed when a run
  // starts.
  m_ws.SettingsFile = N("/home/u/.config/vornel/VornelManager.ini");
  // The message names the setting and the file it is read from.
  EXPECT_EQ(RunOutcomeText(*run),
            "b.assm failed: no assembler is set (\"Assembler path\" in Settings > Settings, [Pathes] Assembler in "
            "the settings file)");
  EXPECT_TRUE(m_ws.PendingList().empty());
  m_ws.Tools.CLangPath.clear();
  m_ws.Tools.CLangParams = "-o";
  m_ws.Tree().Select(AddSource(nkCSources, N("/s/a.c")));
  const ToolRun* compile = m_runs.Find(CLangcompileselectedClick(m_ws, m_runs).at(0));
  EXPECT_EQ(RunFooterText(*compile),
            "failed: no C compiler is set (\"CLang path\" in Settings > Settings, [Pathes] CLang in " +
                N("/home/u/.config/vornel/VornelManager.ini)"));
}

// Settings first, then the project, then the configuration: the most
// specific option comes last and wins. The output always follows "-o".
TEST_F(ToolCommands, OptionsComeFromSettingsProjectAndConfigurationAndTheOutputFollowsDashO) {
  // Per-configuration options are found by name without regard to case. A tag of -1, or one past
  // the list, adds none. A trailing "-o" in the settings moves to just before the output; a "-o"
  // elsewhere stays an ordinary word and another "-o" still comes last.
  m_ws.CodeConfigList() = {"CORE_A", "CORE_B"};
  ProjectOptions options;
  options.compilerOptions = "-Iinc -DBOARD=2 -O2";
  options.SetForConfig("CORE_A", "-DCORE_A -mcpu=a");
  options.SetForConfig("core_b", "-DCORE_B");  // names compare as the file's keys do
  m_ws.SetOptions(options);
  const std::string output = Dir() + "a.llvm";
  const struct {
    const char* name;
    std::string settings;
    int config;
    Args options;  // between the source and "-o"
  } cases[] = {
      {"settings ending with -o", "-O0 -emit-llvm -S -o", 0,
       {"-O0", "-emit-llvm", "-S", "-Iinc", "-DBOARD=2", "-O2", "-DCORE_A", "-mcpu=a"}},
      {"settings without -o", "-O0 -emit-llvm -S", 1, {"-O0", "-emit-llvm", "-S", "-Iinc", "-DBOARD=2", "-O2", "-DCORE_B"}},
      {"-o not last", "-O0 -o -Wall", -1, {"-O0", "-o", "-Wall", "-Iinc", "-DBOARD=2", "-O2"}},
      {"a configuration beyond the list", "-o", 7, {"-Iinc", "-DBOARD=2", "-O2"}},
  };
  for (const auto& c : cases) {
    m_ws.Tools.CLangParams = c.settings;
    const ToolCommand command = CLangCommand(m_ws, N("/s/a.c"), false, c.config);
    Args expected{"-c", N("/s/a.c")};
    expected.insert(expected.end(), c.options.begin(), c.options.end());
    expected.insert(expected.end(), {"-o", output});
    EXPECT_EQ(command.args, expected) << c.name;
    EXPECT_EQ(command.error, "") << c.name;
  }
}

// Options split as a shell splits words, nothing expanded.
TEST(ShellWords, SplitAsAShellWouldWithoutExpanding) {
  // Single quotes keep everything literally, backslashes included. Inside double quotes a
  // backslash escapes only $, `, ", a backslash and a newline. Outside quotes it escapes any
  // character, and a backslash before a newline joins the lines. A lone final backslash is kept,
  // an empty pair of quotes gives an empty word, and $, ~, globs and operators stay plain text.
  const struct {
    std::string text;
    Args words;
  } cases[] = {
      {"", {}},
      {"  -O2\t -g  ", {"-O2", "-g"}},
      {R"(-DNAME="a b" -DX='c d')", {"-DNAME=a b", "-DX=c d"}},
      {R"(-DSTR="\"quoted\"")", {"-DSTR=\"quoted\""}},
      {R"(-DP='it''s' "x"y'z')", {"-DP=its", "xyz"}},
      {R"('a\b' "a\b" a\b)", {"a\\b", "a\\b", "ab"}},
      {R"("\$\`\\" '\$')", {"$`\\", "\\$"}},
      {R"(a\ b c\"d)", {"a b", "c\"d"}},
      {R"("" '' x)", {"", "", "x"}},
      {"$HOME *.c ~ `id` $(id) ;|&", {"$HOME", "*.c", "~", "`id`", "$(id)", ";|&"}},
      {"a\\\nb \"c\\\nd\"", {"ab", "cd"}},
      {"end\\", {"end\\"}},
  };
  for (const auto& c : cases) {
    const ShellWords split = SplitShellWords(c.text);
    EXPECT_EQ(split.words, c.words) << c.text;
    EXPECT_EQ(split.error, "") << c.text;
  }
  // The position counts from 1 at the opening quote ('"' is the fifth character of -DA="). In the
  // third case the escaped quote leaves the first one open.
  EXPECT_EQ(SplitShellWords(R"(-DA="b c)").error, "a double quote (\") opened at character 5 is not closed");
  EXPECT_EQ(SplitShellWords("-DA='x\" ").error, "a single quote (') opened at character 5 is not closed");
  EXPECT_EQ(SplitShellWords(R"(-DA="\")").error, "a double quote (\") opened at character 5 is not closed");
}

// A text that does not split refuses the compile, naming the setting or key.
TEST_F(ToolCommands, AnUnbalancedQuoteNamesItsSettingOrKey) {
  // The project's options file is named after processName in the project folder. Each error names
  // the setting or key and the file it came from.
  m_ws.SettingsFile = "/cfg/VornelManager.ini";
  m_ws.CodeConfigList() = {"CORE_A"};
  const std::string project = Dir() + "demo.project";
  m_ws.EditSettings([](ProcessSettings& s) { s.processName = "demo"; });
  const struct {
    std::string settings, project, config, error;
  } cases[] = {
      {"-O0 \"-S -o", "", "",
       "cannot split the compiler options (\"CLang command line options\" in Settings > Settings, [Pathes] CLang "
       "parameters in /cfg/VornelManager.ini): a double quote (\") opened at character 5 is not closed"},
      {"-o", "-DA='b", "",
       "cannot split the project's compiler options ([Build options] Compiler options in " + project +
           "): a single quote (') opened at character 5 is not closed"},
      {"-o", "-DA", "-DB=\"", "cannot split the compiler options of CORE_A ([Build options] Compiler options CORE_A in " +
                                  project + "): a double quote (\") opened at character 5 is not closed"},
  };
  TreeNode* source = AddSource(nkCSources, "/s/a.c");
  source->SetTag(0);
  m_ws.Tree().Select(source);
  // Each text that cannot be split makes CLangCommand report an error, and the click records a
  // failed run without calling the launcher or queuing an entry.
  for (const auto& c : cases) {
    m_ws.Tools.CLangParams = c.settings;
    ProjectOptions options;
    options.compilerOptions = c.project;
    options.SetForConfig("CORE_A", c.config);
    m_ws.SetOptions(options);
    EXPECT_EQ(CLangCommand(m_ws, "/s/a.c", false, 0).error, c.error);
    const ToolRun* run = m_runs.Find(CLangcompileselectedClick(m_ws, m_runs).at(0));
    EXPECT_EQ(RunFooterText(*run), "failed: " + c.error);
  }
  EXPECT_TRUE(m_launcher.calls.empty());
  EXPECT_TRUE(m_ws.PendingList().empty());
}

// Relative tool paths are resolved from the settings file's folder, and relative sources from the
// project folder. The output and the assembler log go to the project folder as well.
TEST_F(ToolCommands, RelativePathsAreTakenFromTheProjectAndSettingsFolders) {
  m_ws.SettingsFile = m_dir.Path("cfg/VornelManager.ini");
  m_ws.Tools.CLangPath = "bin/clang";
  m_ws.Tools.AssmPath = "./asm.sh";
  const ToolCommand compile = CLangCommand(m_ws, "src/a.c", false, -1);
  EXPECT_EQ(compile.program, m_dir.Path("cfg/bin/clang"));
  EXPECT_EQ(compile.args[1], Dir() + N("src/a.c"));
  EXPECT_EQ(compile.args.back(), Dir() + "a.llvm");
  const ToolCommand assemble = AssemblerCommand(m_ws, "boot.asm");
  EXPECT_EQ(assemble.program, m_dir.Path("cfg/asm.sh"));
  EXPECT_EQ(assemble.args, Args{Dir() + "boot.asm"});
  EXPECT_EQ(AssemblerLogPath(m_ws, "boot.asm"), Dir() + "boot.log");
}

}  // namespace
}  // namespace vornel
