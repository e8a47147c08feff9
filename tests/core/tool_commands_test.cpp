#include <gtest/gtest.h>

#include "fake_launcher.h"
#include "platform/files.h"
#include "project/workspace.h"
#include "temp_dir.h"
#include "toolchain/tool_commands.h"

namespace vornel {
namespace {

using Args = std::vector<std::string>;

class ToolCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    m_ws.CreateProject(m_dir.Path("my project"), true);
    m_ws.CLangPath = "/usr/bin/clang";
    m_ws.AssmPath = "/opt/vornel/assm";
  }
  TreeNode* AddSource(NodeKind category, const std::string& path) {
    (void)m_ws.AddSources(category, {path});
    const TreeNode* parent = m_ws.Tree().NodeAt(m_ws.Tree().FindCategory(category));
    return parent->Child(parent->ChildCount() - 1);
  }
  std::string Dir() const { return m_ws.ProjectDir(); }

  TempDir m_dir;
  Workspace m_ws;
  FakeLauncher m_launcher;
};

TEST_F(ToolCommands, RunMenuState) {
  TreeNode* cSource = AddSource(nkCSources, "/s/a.c");
  TreeNode* assm = AddSource(nkAssmSources, "/s/b.assm");
  TreeNode* assmCategory = assm->Parent();
  struct Case {
    const char* what;
    TreeNode* selected;
    std::string clangPath;
    std::string clangParams;
    RunMenuState state;  // selected, all, assembler selected, assembler all
  };
  const Case cases[] = {
      {"C source selected", cSource, "/usr/bin/clang", "-o", {true, true, false, false}},
      {"nothing selected", nullptr, "/usr/bin/clang", "-o", {false, true, false, false}},
      {"no compiler path", cSource, "", "-o", {false, false, false, false}},
      {"no compiler options", cSource, "/usr/bin/clang", "", {false, false, false, false}},
      {"ASSM source selected", assm, "", "", {false, false, true, false}},
      {"ASSM category selected", assmCategory, "/usr/bin/clang", "-o", {false, true, false, true}},
  };
  m_ws.AssmPath.clear();  // never looked at
  for (const Case& c : cases) {
    m_ws.Tree().Select(c.selected);
    m_ws.CLangPath = c.clangPath;
    m_ws.CLangParams = c.clangParams;
    const RunMenuState s = RunItemClick(m_ws);
    EXPECT_EQ(s.clangCompileSelected, c.state.clangCompileSelected) << c.what;
    EXPECT_EQ(s.clangCompileAll, c.state.clangCompileAll) << c.what;
    EXPECT_EQ(s.assemblerCompileSelected, c.state.assemblerCompileSelected) << c.what;
    EXPECT_EQ(s.assemblerCompileAll, c.state.assemblerCompileAll) << c.what;
  }

  Workspace empty;
  empty.CLangPath = "/usr/bin/clang";
  const RunMenuState none = RunItemClick(empty);
  EXPECT_FALSE(none.clangCompileSelected || none.clangCompileAll || none.assemblerCompileSelected ||
               none.assemblerCompileAll);
}

TEST_F(ToolCommands, CompileSelectedKeepsEveryPathOneArgument) {
  TreeNode* source = AddSource(nkCSources, "/s d/x; rm -rf $HOME 'q'.c");
  source->SetTag(2);
  m_ws.CLangParams = " -O0  -emit-llvm\t-S -o";
  m_ws.Tree().Select(source);

  const CompileResult result = CLangcompileselectedClick(m_ws, m_launcher);

  const std::string output = Dir() + "x; rm -rf $HOME 'q'.llvm";
  ASSERT_EQ(m_launcher.calls.size(), 1u);
  EXPECT_EQ(m_launcher.calls[0].program, "/usr/bin/clang");
  EXPECT_EQ(m_launcher.calls[0].args,
            (Args{"-c", "/s d/x; rm -rf $HOME 'q'.c", "-O0", "-emit-llvm", "-S", "-o", output}));
  EXPECT_EQ(result.caption, "/usr/bin/clang -c /s d/x; rm -rf $HOME 'q'.c  -O0  -emit-llvm\t-S -o " + output);
  EXPECT_TRUE(result.failures.empty());
  EXPECT_EQ(m_ws.PendingList(), Args{output + "|2|2"});
}

TEST_F(ToolCommands, AToolThatCannotStartIsReportedAndStillAwaited) {
  TreeNode* source = AddSource(nkCSources, "/s/a.c");
  m_ws.Tree().Select(source);
  m_launcher.failWith = "No such file or directory";

  const CompileResult result = CLangcompileselectedClick(m_ws, m_launcher);

  const std::string commandLine = "/usr/bin/clang -c /s/a.c -O0 -emit-llvm -S -o " + Dir() + "a.llvm";
  EXPECT_EQ(result.caption, commandLine);
  ASSERT_EQ(result.failures.size(), 1u);
  EXPECT_EQ(StartFailureMessage(result.failures[0]),
            "Cannot start \"" + commandLine + "\": No such file or directory");
  EXPECT_EQ(m_ws.PendingList(), Args{Dir() + "a.llvm|2|-1"});
}

TEST_F(ToolCommands, CompileAllSelectsEachCSourceInTreeOrder) {
  AddSource(nkCSources, "/s/one.c")->SetTag(0);
  AddSource(nkCSources, "/s/two.x.c");
  TreeNode* last = AddSource(nkCSources, "/t/three");
  last->SetTag(1);
  TreeNode* assm = AddSource(nkAssmSources, "/s/b.assm");
  m_ws.Tree().Select(assm);

  const CompileResult result = CLangcompileallClick(m_ws, m_launcher);

  ASSERT_EQ(m_launcher.calls.size(), 3u);
  EXPECT_EQ(m_launcher.calls[0].args[1], "/s/one.c");
  EXPECT_EQ(m_launcher.calls[1].args[1], "/s/two.x.c");
  EXPECT_EQ(m_launcher.calls[2].args[1], "/t/three");
  EXPECT_EQ(m_ws.PendingList(),
            (Args{Dir() + "one.llvm|2|0", Dir() + "two.x.llvm|2|-1", Dir() + "three.llvm|2|1"}));
  EXPECT_EQ(m_ws.Tree().Selected(), last);
  EXPECT_EQ(result.caption, "/usr/bin/clang -c /t/three -O0 -emit-llvm -S -o " + Dir() + "three.llvm");
}

TEST_F(ToolCommands, CompileSelectedNeedsItsKindSelected) {
  AddSource(nkCSources, "/s/a.c");
  TreeNode* assm = AddSource(nkAssmSources, "/s/b.assm");
  m_ws.Tree().Select(assm);
  EXPECT_FALSE(CLangcompileselectedClick(m_ws, m_launcher).caption);
  m_ws.Tree().Select(assm->Parent());
  (void)AssemblercompileselectedClick(m_ws, m_launcher);
  EXPECT_TRUE(m_launcher.calls.empty());
  EXPECT_TRUE(m_ws.PendingList().empty());
}

TEST_F(ToolCommands, AssemblerDeletesTheOldLogAndAwaitsTheNewOne) {
  const std::string source = m_dir.Write("prog v1.assm", "");
  const std::string log = m_dir.Write("prog v1.log", "old");
  m_ws.Tree().Select(AddSource(nkAssmSources, source));

  const CompileResult result = AssemblercompileselectedClick(m_ws, m_launcher);

  EXPECT_FALSE(FileExists(log));
  ASSERT_EQ(m_launcher.calls.size(), 1u);
  EXPECT_EQ(m_launcher.calls[0].program, "/opt/vornel/assm");
  EXPECT_EQ(m_launcher.calls[0].args, Args{source});
  EXPECT_FALSE(result.caption);
  EXPECT_TRUE(result.failures.empty());
  EXPECT_EQ(m_ws.PendingList(), Args{log + "|4|"});
}

TEST_F(ToolCommands, AssemblerWithoutAPathStartsNothingAndStaysPending) {
  m_ws.AssmPath.clear();
  m_ws.Tree().Select(AddSource(nkAssmSources, "/s/b.assm"));
  ProcessLauncher launcher;

  const CompileResult result = AssemblercompileselectedClick(m_ws, launcher);

  ASSERT_EQ(result.failures.size(), 1u);
  EXPECT_EQ(result.failures[0].commandLine, " /s/b.assm");
  EXPECT_EQ(result.failures[0].reason, "No program path is set");
  EXPECT_EQ(m_ws.PendingList(), Args{"/s/b.log|4|"});
}

}  // namespace
}  // namespace vornel
