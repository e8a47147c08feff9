#include <gtest/gtest.h>

#include "project/source_panel.h"
#include "project/workspace.h"
#include "temp_dir.h"

namespace vornel {
namespace {

struct NodeRow {
  std::string text;
  NodeKind kind;
  NodeTag tag;
  int depth;
  bool operator==(const NodeRow&) const = default;
};

std::ostream& operator<<(std::ostream& os, const NodeRow& r) {
  return os << "{" << r.text << ", " << r.kind << ", " << r.tag << ", " << r.depth << "}";
}

std::vector<NodeRow> Rows(const ProjectTree& tree) {
  std::vector<NodeRow> rows;
  for (int i = 0; i < tree.Count(); ++i) {
    const TreeNode* n = tree.NodeAt(i);
    int depth = 0;
    for (const TreeNode* p = n->Parent(); p; p = p->Parent()) ++depth;
    rows.push_back({n->Text(), n->Kind(), n->Tag(), depth});
  }
  return rows;
}

TEST(CreateProject, BuildsTheThirteenNodeSkeleton) {
  TempDir dir;
  Workspace ws;
  ws.CreateProject(dir.Path("demo"), false);
  const std::vector<NodeRow> expected = {
      {"demo", nkRoot, -1, 0},
      {"C-sources", nkCSources, -1, 1}, {"empty", nkEmpty, -1, 2},
      {"LLVM", nkLlvmFiles, -1, 1}, {"empty", nkEmpty, -1, 2},
      {"ASSM sources", nkAssmSources, -1, 1}, {"empty", nkEmpty, -1, 2},
      {"Binary files", nkBinaries, -1, 1}, {"empty", nkEmpty, -1, 2},
      {"Exported procedures", nkExports, -1, 1}, {"empty", nkEmpty, -1, 2},
      {"Imported procedures", nkImports, -1, 1}, {"empty", nkEmpty, -1, 2},
  };
  EXPECT_EQ(Rows(ws.Tree()), expected);
  EXPECT_TRUE(ws.ObjectNames().empty());
  EXPECT_EQ(ws.Settings().entrySelector, -1);
  EXPECT_EQ(ws.Tree().Selected(), nullptr);
}

TEST(CreateProject, ProjectDirWithAndWithoutTheNewFolder) {
  TempDir dir;
  Workspace ws;
  ws.CreateProject(dir.Path("demo"), false);
  EXPECT_EQ(ws.ProjectDir(), dir.Dir());
  EXPECT_FALSE(std::filesystem::exists(dir.Path("demo")));

  ws.CreateProject(dir.Path("demo.x"), true);
  EXPECT_EQ(ws.ProjectDir(), dir.Path("demo.x/"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path("demo.x")));
  EXPECT_EQ(ws.Tree().Root()->Text(), "demo.x");
  EXPECT_EQ(ws.Settings().processName, "demo.x");

  // A folder that exists already, or cannot be made, is named all the same; only the
  // second is a problem, told with the system's reason.
  EXPECT_EQ(ws.CreateProject(dir.Path("demo.x"), true), "");
  EXPECT_EQ(ws.ProjectDir(), dir.Path("demo.x/"));
  EXPECT_EQ(ws.CreateProject(dir.Path("no/such"), true),
            "Cannot create the folder \"" + dir.Path("no/such") + "\": No such file or directory");
  EXPECT_EQ(ws.ProjectDir(), dir.Path("no/such/"));
}

TEST(CreateProject, ReplacesEntriesAndNamesButKeepsSlots) {
  TempDir dir;
  Workspace ws;
  ws.CreateProject(dir.Path("one"), false);
  ws.AddBinaries({dir.Write("a.bin", ""), dir.Write("b.bin", "")});
  ws.ExportList().push_back(":::");
  ws.ImportList().push_back(":");
  ws.Settings().entrySelector = 1;
  ws.Tree().Select(ws.Tree().NodeAt(1));

  ws.CreateProject(dir.Path("two"), false);
  EXPECT_EQ(ws.Tree().Count(), 13);
  EXPECT_TRUE(ws.ExportList().empty());
  EXPECT_TRUE(ws.ImportList().empty());
  EXPECT_TRUE(ws.ObjectNames().empty());
  EXPECT_EQ(ws.Settings().entrySelector, -1);
  EXPECT_EQ(ws.Tree().Selected(), nullptr);

  // Slots are given back only at the end of the session.
  ws.AddBinaries({dir.Write("c.bin", "")});
  const int index = ws.Tree().FindCategory(nkBinaries);
  EXPECT_EQ(ws.Tree().NodeAt(index + 1)->Tag(), 2);
  EXPECT_EQ(ws.ObjectNames(), std::vector<std::string>{"c"});
}

TEST(ProjectTree, FindCategoryAndAbsoluteIndexes) {
  Workspace ws;
  EXPECT_EQ(ws.Tree().FindCategory(nkBinaries), -1);
  EXPECT_EQ(ws.Tree().Count(), 0);
  ws.CreateProject("/nowhere/p", false);
  EXPECT_EQ(ws.Tree().FindCategory(nkRoot), 0);
  EXPECT_EQ(ws.Tree().FindCategory(nkBinaries), 7);
  EXPECT_EQ(ws.Tree().FindCategory(nkImports), 11);
  EXPECT_EQ(ws.Tree().FindCategory(nkBinary), -1);
  ws.AddSources(nkCSources, {"/a.c", "/b.c"});
  // The two sources take the placeholder's place and push the rest down.
  EXPECT_EQ(ws.Tree().FindCategory(nkLlvmFiles), 4);
  EXPECT_EQ(ws.Tree().NodeAt(2)->Text(), "/a.c");
  EXPECT_EQ(ws.Tree().AbsoluteIndex(ws.Tree().NodeAt(4)), 4);
  EXPECT_EQ(ws.Tree().NodeAt(99), nullptr);
}

TEST(ProjectTree, RemoveEmptyEntryRemovesEveryPlaceholderOfOneKind) {
  ProjectTree tree;
  TreeNode* root = tree.AddChild(nullptr, "r");
  root->SetKind(nkRoot);
  TreeNode* first = tree.AddChild(root, "C-sources");
  first->SetKind(nkCSources);
  TreeNode* second = tree.AddChild(root, "C-sources again");
  second->SetKind(nkCSources);
  TreeNode* other = tree.AddChild(root, "LLVM");
  other->SetKind(nkLlvmFiles);
  for (TreeNode* category : {first, first, second, other}) tree.AddChild(category, "empty")->SetKind(nkEmpty);
  EXPECT_EQ(tree.Count(), 8);

  tree.RemoveEmptyEntry(nkCSources);
  EXPECT_EQ(tree.Count(), 5);
  EXPECT_EQ(first->ChildCount(), 0);
  EXPECT_EQ(second->ChildCount(), 0);
  EXPECT_EQ(other->ChildCount(), 1);

  tree.RemoveEmptyEntry(nkCSources);  // none left: no change
  EXPECT_EQ(tree.Count(), 5);
}

TEST(ProjectTree, WalksByKindFollowTreeOrderNotTheOrderOfAdding) {
  ProjectTree tree;
  EXPECT_TRUE(tree.NodesOfKind(nkBinary).empty());
  TreeNode* root = tree.AddChild(nullptr, "r");
  root->SetKind(nkRoot);
  TreeNode* sources = tree.AddChild(root, "C-sources");
  sources->SetKind(nkCSources);
  TreeNode* binaries = tree.AddChild(root, "Binary files");
  binaries->SetKind(nkBinaries);
  const auto add = [&tree](TreeNode* parent, const char* text, NodeKind kind) {
    tree.AddChild(parent, text)->SetKind(kind);
  };
  add(binaries, "b1", nkBinary);
  add(binaries, "b2", nkBinary);
  // Added after the objects, yet first in tree order.
  add(sources, "a.c", nkCSource);
  add(binaries, "empty", nkEmpty);

  const auto texts = [](const std::vector<TreeNode*>& nodes) {
    std::vector<std::string> result;
    for (const TreeNode* node : nodes) result.push_back(node->Text());
    return result;
  };
  EXPECT_EQ(texts(tree.NodesOfKind(nkBinary)), (std::vector<std::string>{"b1", "b2"}));
  EXPECT_EQ(texts(tree.NodesOfKind(IsFileKind)), (std::vector<std::string>{"a.c", "b1", "b2"}));

  std::vector<std::string> seen;
  tree.ForEachNode([&seen](const TreeNode* node) { seen.push_back(node->Text()); });
  EXPECT_EQ(seen, (std::vector<std::string>{"r", "C-sources", "a.c", "Binary files", "b1", "b2", "empty"}));

  // A walk may rename what it visits; each node is still visited once.
  tree.ForEachNode(nkBinary, [&tree](TreeNode* node) { tree.SetText(node, node->Text() + "!"); });
  seen.clear();
  tree.ForEachNode(IsFileKind, [&seen](const TreeNode* node) { seen.push_back(node->Text()); });
  EXPECT_EQ(seen, (std::vector<std::string>{"a.c", "b1!", "b2!"}));
}

TEST(AddSources, AppendsInOrderAndKeepsOtherPlaceholders) {
  Workspace ws;
  ws.CreateProject("/p/demo", false);
  EXPECT_TRUE(ws.AddSources(nkCSources, {"/src/b.c", "/src/a.c", "/src/b.c"}).empty());
  const TreeNode* c = ws.Tree().NodeAt(ws.Tree().FindCategory(nkCSources));
  ASSERT_EQ(c->ChildCount(), 3);
  EXPECT_EQ(c->Child(0)->Text(), "/src/b.c");
  EXPECT_EQ(c->Child(1)->Text(), "/src/a.c");
  EXPECT_EQ(c->Child(2)->Text(), "/src/b.c");
  EXPECT_EQ(c->Child(0)->Kind(), nkCSource);
  EXPECT_EQ(c->Child(0)->Tag(), -1);

  ws.AddSources(nkAssmSources, {"/src/x.asm"});
  const TreeNode* a = ws.Tree().NodeAt(ws.Tree().FindCategory(nkAssmSources));
  ASSERT_EQ(a->ChildCount(), 1);
  EXPECT_EQ(a->Child(0)->Kind(), nkAssmSource);
  EXPECT_EQ(ws.Tree().NodeAt(ws.Tree().FindCategory(nkLlvmFiles))->Child(0)->Kind(), nkEmpty);
}

TEST(AddSources, RefusesPathsTheProjectFileCannotHold) {
  Workspace ws;
  ws.CreateProject("/p/demo", false);
  const auto refused = ws.AddSources(nkCSources, {"/src/a|b.c", "/src/ok.c", "/src/line\nbreak.c", "/src/cr\r.c"});
  EXPECT_EQ(refused, (std::vector<std::string>{"/src/a|b.c", "/src/line\nbreak.c", "/src/cr\r.c"}));
  const TreeNode* c = ws.Tree().NodeAt(ws.Tree().FindCategory(nkCSources));
  ASSERT_EQ(c->ChildCount(), 1);
  EXPECT_EQ(c->Child(0)->Text(), "/src/ok.c");
  EXPECT_EQ(Workspace::RefusedPathMessage("/a|b"),
            "Cannot add \"/a|b\": a file path holding \"|\" or a line break cannot be stored in the project file");
}

TEST(AddSources, WithoutAProjectAddsNothing) {
  Workspace ws;
  EXPECT_TRUE(ws.AddSources(nkCSources, {"/a.c"}).empty());
  EXPECT_TRUE(ws.AddBinaries({"/a.bin"}).empty());
  EXPECT_EQ(ws.Tree().Count(), 0);
  EXPECT_EQ(ws.Slots().UsedCount(), 0);
}

TEST(ProjectTree, DeletingASubtreeClearsASelectionInside) {
  Workspace ws;
  ws.CreateProject("/p/demo", false);
  ws.Tree().Select(ws.Tree().NodeAt(2));  // placeholder under C-sources
  ws.AddSources(nkCSources, {"/a.c"});
  EXPECT_EQ(ws.Tree().Selected(), nullptr);
}

}  // namespace
}  // namespace vornel
