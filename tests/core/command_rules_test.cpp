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
  EXPECT_TRUE(CommandApplies(CreateProcessFile, ws, nullptr));
  ProjectTree& tree = ws.Tree();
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
    bool remove, rename, file, editor;
  } cases[] = {
      {"root", false, true, false, false},  {"category", false, true, false, false},
      {"empty", false, false, false, false}, {"c", true, true, true, true},
      {"asm", true, true, true, true},       {"binary", true, true, true, false},
      {"export", true, true, false, false},  {"none", false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.node);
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
  EXPECT_FALSE(NodeMenuOffers(AddAssmSource, nodes.at("category")));
  EXPECT_FALSE(NodeMenuOffers(AddCSource, nodes.at("c")));
  EXPECT_TRUE(NodeMenuOffers(SaveProject, nodes.at("root")));
  EXPECT_FALSE(NodeMenuOffers(SaveProject, nodes.at("category")));
  EXPECT_FALSE(NodeMenuOffers(CreateProcessFile, nodes.at("root")));
  EXPECT_FALSE(NodeMenuOffers(BuildOptions, nodes.at("root")));
  EXPECT_FALSE(NodeMenuOffers(MakePathsRelative, nodes.at("root")));
  EXPECT_FALSE(NodeMenuOffers(Remove, nullptr));
}

}  // namespace
}  // namespace vornel
