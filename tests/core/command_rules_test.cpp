/*
 * Checks which project commands apply, given the workspace, the selected tree node and whether a
 * build runs, and which commands a node's context menu offers. The first test first shows that
 * nothing applies while no project is open, then walks one node of each kind through the tree
 * commands. The second test tables the Run menu's compile and build commands against the selection
 * and the C compiler settings. Cases are rows of expected booleans looped under SCOPED_TRACE, so a
 * failure names its row, and a null node stands for no selection throughout.
 */
#include <gtest/gtest.h>

#include <map>

#include "project/command_rules.h"
#include "project/entries.h"
#include "project/workspace.h"
#include "temp_dir.h"

namespace vornel {
namespace {

using enum NodeCommand;

// Every node kind against every command: where it applies and where a node's
// context menu offers it.
TEST(CommandRules, EveryNodeKindAndCommand) {
  TempDir dir;
  Workspace ws;
  // With no project created none of these apply, not even commands that need no node; the int cast
  // names the failing command.
  for (NodeCommand c : {AddCSource, AddBinary, SaveProject, CreateProcessFile, BuildOptions, MakePathsRelative, Remove,
                        Rename}) {
    EXPECT_FALSE(CommandApplies(c, ws, nullptr)) << static_cast<int>(c);
  }
  ws.CreateProject(dir.Path("demo"), true);
  EXPECT_FALSE(CommandApplies(CreateProcessFile, ws, nullptr));  // no binary object yet
  EXPECT_TRUE(CommandApplies(BuildOptions, ws, nullptr));
  EXPECT_TRUE(CommandApplies(MakePathsRelative, ws, nullptr));
  (void)ws.AddSources(nkCSources, {"/p/a.c"});
  (void)ws.AddSources(nkAssmSources, {"/p/b.asm"});
  (void)ws.AddBinaries({dir.Write("x.bin", "1")});
  AddExportClick(ws);
  // Once a binary and an export are both in place, Create process file applies.
  EXPECT_TRUE(CommandApplies(CreateProcessFile, ws, nullptr));
  ProjectTree& tree = ws.Tree();
  // Takes a category's first child; nothing is added to the llvm files category, so "empty" holds
  // whatever Child(0) gives for a category without files.
  const auto child = [&](NodeKind category) { return tree.NodeAt(tree.FindCategory(category))->Child(0); };
  const std::map<std::string, const TreeNode*> nodes = {
      {"root", tree.Root()},          {"category", tree.NodeAt(tree.FindCategory(nkCSources))},
      {"empty", child(nkLlvmFiles)},  {"c", child(nkCSources)},
      {"asm", child(nkAssmSources)},  {"binary", child(nkBinaries)},
      {"export", child(nkExports)},   {"none", nullptr},
  };
  // Applies on: Remove, Rename, CopyPath/OpenFolder, OpenInEditor.
  const struct {
    const char* node;
    // file stands for both CopyPath and OpenFolder, which must agree on every node.
    bool remove, rename, file, editor;
  } cases[] = {
      {"root", false, true, false, false},  {"category", false, true, false, false},
      {"empty", false, false, false, false}, {"c", true, true, true, true},
      {"asm", true, true, true, true},       {"binary", true, true, true, false},
      {"export", true, true, false, false},  {"none", false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.node);
    // nodes.at throws on a name missing from the map, so a misspelt row fails loudly instead of
    // quietly testing a null node.
    const TreeNode* node = nodes.at(c.node);
    EXPECT_EQ(CommandApplies(Remove, ws, node), c.remove);
    EXPECT_EQ(CommandApplies(Rename, ws, node), c.rename);
    EXPECT_EQ(CommandApplies(CopyPath, ws, node), c.file);
    EXPECT_EQ(CommandApplies(OpenFolder, ws, node), c.file);
    EXPECT_EQ(CommandApplies(OpenInEditor, ws, node), c.editor);
    // The menu state commands do not depend on the node.
    EXPECT_TRUE(CommandApplies(AddImport, ws, node));
    EXPECT_TRUE(CommandApplies(SaveProject, ws, node));
  }
  // A category's menu offers its own Add command only; the root offers Save.
  EXPECT_TRUE(NodeMenuOffers(AddCSource, nodes.at("category")));
  // Only the category's own Add command is offered, so the assembler one is refused on the C
  // category.
  EXPECT_FALSE(NodeMenuOffers(AddAssmSource, nodes.at("category")));
  EXPECT_FALSE(NodeMenuOffers(AddCSource, nodes.at("c")));
  EXPECT_TRUE(NodeMenuOffers(SaveProject, nodes.at("root")));
  EXPECT_FALSE(NodeMenuOffers(SaveProject, nodes.at("category")));
  // These project-wide commands apply with a project open, as checked above, yet the root's menu
  // does not offer them.
  EXPECT_FALSE(NodeMenuOffers(CreateProcessFile, nodes.at("root")));
  EXPECT_FALSE(NodeMenuOffers(BuildOptions, nodes.at("root")));
  EXPECT_FALSE(NodeMenuOffers(MakePathsRelative, nodes.at("root")));
  // With no node there is no menu, so nothing is offered.
  EXPECT_FALSE(NodeMenuOffers(Remove, nullptr));
}

// The "Run" menu: what each command needs of the selection, the compiler and a running build.
TEST(CommandRules, RunCommandsFollowTheSelectionTheCompilerAndTheBuild) {
  TempDir dir;
  Workspace ws;
  ws.CreateProject(dir.Path("demo"), true);
  (void)ws.AddSources(nkCSources, {"/s/a.c"});
  (void)ws.AddSources(nkAssmSources, {"/s/b.assm"});
  ProjectTree& tree = ws.Tree();
  TreeNode* cCategory = tree.NodeAt(tree.FindCategory(nkCSources));
  TreeNode* assmCategory = tree.NodeAt(tree.FindCategory(nkAssmSources));
  TreeNode* cSource = cCategory->Child(0);
  TreeNode* assm = assmCategory->Child(0);
  struct Case {
    const char* what;
    const TreeNode* selected;
    std::string clangPath;
    std::string clangParams;
    // selected, all, assembler selected, assembler all, F7, build all
    bool clangSelected, clangAll, assmSelected, assmAll, current, buildAll;
  };
  // Reading the rows: the C commands need both a path and options, and compiling the selection
  // also needs a C source; the assembler's selected command needs only an assembler source, its
  // all command applies in every row, and F7 takes a source or a category but not the root,
  // nothing, or a C source without compiler settings.
  const Case cases[] = {
      {"C source selected", cSource, "/usr/bin/clang", "-o", true, true, false, true, true, true},
      {"nothing selected", nullptr, "/usr/bin/clang", "-o", false, true, false, true, false, true},
      {"no compiler path", cSource, "", "-o", false, false, false, true, false, true},
      {"no compiler options", cSource, "/usr/bin/clang", "", false, false, false, true, false, true},
      {"C category selected", cCategory, "/usr/bin/clang", "-o", false, true, false, true, true, true},
      {"ASSM source selected", assm, "", "", false, false, true, true, true, true},
      {"ASSM category selected", assmCategory, "/usr/bin/clang", "-o", false, true, false, true, true, true},
      {"root selected", tree.Root(), "/usr/bin/clang", "-o", false, true, false, true, false, true},
  };
  ws.Tools.AssmPath.clear();  // never looked at
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row sets both C compiler fields, so no setting leaks in from the row before.
    ws.Tools.CLangPath = c.clangPath;
    ws.Tools.CLangParams = c.clangParams;
    EXPECT_EQ(CommandApplies(ClangCompileSelected, ws, c.selected), c.clangSelected);
    EXPECT_EQ(CommandApplies(ClangCompileAll, ws, c.selected), c.clangAll);
    EXPECT_EQ(CommandApplies(AssemblerCompileSelected, ws, c.selected), c.assmSelected);
    EXPECT_EQ(CommandApplies(AssemblerCompileAll, ws, c.selected), c.assmAll);
    EXPECT_EQ(CommandApplies(CompileCurrent, ws, c.selected), c.current);
    EXPECT_EQ(CommandApplies(BuildAll, ws, c.selected), c.buildAll);
    EXPECT_EQ(CommandApplies(RebuildAll, ws, c.selected), c.buildAll);
    EXPECT_FALSE(CommandApplies(StopBuild, ws, c.selected));
  }
  // While a build runs it can be stopped, and no other starts.
  EXPECT_FALSE(CommandApplies(BuildAll, ws, cSource, {.building = true}));
  EXPECT_FALSE(CommandApplies(RebuildAll, ws, cSource, {.building = true}));
  // The other fields of the designated-initializer argument keep their defaults, so only the
  // building flag differs from the loop above.
  EXPECT_TRUE(CommandApplies(StopBuild, ws, cSource, {.building = true}));
  // A source's context menu offers its own compile command.
  EXPECT_TRUE(NodeMenuOffers(ClangCompileSelected, cSource));
  EXPECT_FALSE(NodeMenuOffers(ClangCompileSelected, assm));
  EXPECT_TRUE(NodeMenuOffers(AssemblerCompileSelected, assm));
  // Build all is offered from the menu only, not from the root's context menu.
  EXPECT_FALSE(NodeMenuOffers(BuildAll, tree.Root()));

  // A workspace with no project: even with a compiler path set, no compile or build applies, nor
  // does opening a recent project before any is listed.
  Workspace empty;
  empty.Tools.CLangPath = "/usr/bin/clang";
  for (NodeCommand c : {ClangCompileSelected, ClangCompileAll, AssemblerCompileSelected, AssemblerCompileAll,
                        CompileCurrent, BuildAll, RebuildAll, OpenRecentProject}) {
    EXPECT_FALSE(CommandApplies(c, empty, nullptr)) << static_cast<int>(c);
  }
  // "Last projects" opens once there is one to offer, with or without a project.
  empty.RecentList() = {"/p/demo.project"};
  // RecentList returns a reference that can be assigned through; one entry is enough to enable the
  // command.
  EXPECT_TRUE(CommandApplies(OpenRecentProject, empty, nullptr));
}

}  // namespace
}  // namespace vornel
