#include <gtest/gtest.h>

#include <filesystem>

#include "formats/project_file.h"
#include "project/import_panel.h"
#include "project/export_panel.h"
#include "project/source_panel.h"
#include "project/binary_panel.h"
#include "project/entries.h"
#include "project/removal.h"
#include "project/workspace.h"
#include "temp_dir.h"

namespace vornel {
namespace {

class Removal : public ::testing::Test {
 protected:
  void SetUp() override { ws.CreateProject(dir.Path("demo"), false); }

  TreeNode* Category(NodeKind kind) { return ws.Tree().NodeAt(ws.Tree().FindCategory(kind)); }
  std::vector<std::string> Texts(NodeKind kind) {
    std::vector<std::string> texts;
    const TreeNode* category = Category(kind);
    for (int i = 0; i < category->ChildCount(); ++i) texts.push_back(category->Child(i)->Text());
    return texts;
  }
  // Three objects a, b, c; the entry point is c, the exports point at a, b, c and nothing.
  void AddObjectsAndExports() {
    ASSERT_TRUE(ws.AddBinaries({dir.Write("a.bin", "1"), dir.Write("b.bin", "2"), dir.Write("c.bin", "3")}).empty());
    ws.Settings().entrySelector = 2;
    for (int i = 0; i < 4; ++i) AddExportClick(ws);
    ws.ExportList() = {"ea:0:0:1", "eb:0:1:2", "ec:0:2:3", "none:0::4"};
  }

  TempDir dir;
  Workspace ws;
};

TEST_F(Removal, OnlyFilesAndEntriesCanBeRemoved) {
  ASSERT_TRUE(ws.AddSources(nkCSources, {"/p/a.c"}).empty());
  EXPECT_FALSE(IsRemovable(ws.Tree().Root()));
  EXPECT_FALSE(IsRemovable(Category(nkCSources)));
  EXPECT_FALSE(IsRemovable(Category(nkLlvmFiles)->Child(0)));  // "empty"
  EXPECT_FALSE(IsRemovable(nullptr));
  EXPECT_TRUE(IsRemovable(Category(nkCSources)->Child(0)));

  const int count = ws.Tree().Count();
  ws.ClearModified();
  EXPECT_FALSE(RemoveFromProject(ws, Category(nkLlvmFiles)->Child(0)));
  EXPECT_FALSE(RemoveFromProject(ws, Category(nkLlvmFiles)));
  EXPECT_EQ(ws.Tree().Count(), count);
  EXPECT_FALSE(ws.Modified());
  EXPECT_EQ(RemovalQuestion(ws, ws.Tree().Root()), "");
}

TEST_F(Removal, SourcesGoAndTheLastBringsBackEmptyWhileTheFileStays) {
  const std::string file = dir.Write("a.c", "int x;");
  ASSERT_TRUE(ws.AddSources(nkAssmSources, {file, "/p/b.asm", "/p/c.asm"}).empty());
  TreeNode* middle = Category(nkAssmSources)->Child(1);
  EXPECT_EQ(RemovalQuestion(ws, middle), "Remove \"/p/b.asm\" from the project?\nThe file itself stays on disk.");

  ws.ClearModified();
  ASSERT_TRUE(RemoveFromProject(ws, middle));
  EXPECT_TRUE(ws.Modified());
  EXPECT_EQ(Texts(nkAssmSources), (std::vector<std::string>{"a.c", "/p/c.asm"}));  // inside the project folder
  EXPECT_EQ(ws.Tree().Selected()->Text(), "/p/c.asm");  // the node that took its place

  ASSERT_TRUE(RemoveFromProject(ws, Category(nkAssmSources)->Child(1)));
  EXPECT_EQ(ws.Tree().Selected()->Text(), "a.c");  // the last went: the one before it
  ASSERT_TRUE(RemoveFromProject(ws, Category(nkAssmSources)->Child(0)));
  EXPECT_EQ(Texts(nkAssmSources), (std::vector<std::string>{"empty"}));
  EXPECT_EQ(Category(nkAssmSources)->Child(0)->Kind(), nkEmpty);
  EXPECT_EQ(ws.Tree().Selected(), Category(nkAssmSources));
  EXPECT_EQ(Slurp(file), "int x;");
}

TEST_F(Removal, AnObjectLeavesBothSelectorsAndItsSlot) {
  AddObjectsAndExports();
  TreeNode* b = Category(nkBinaries)->Child(1);
  const int slot = b->Tag();
  EXPECT_EQ(RemovalQuestion(ws, b), "Remove \"" + b->Text() +
                                        "\" from the project?\nThe file itself stays on disk.\n"
                                        "Export 1 is left without an object.");
  ASSERT_TRUE(RemoveFromProject(ws, b));

  EXPECT_EQ(ws.ObjectNames(), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(ws.Settings().entrySelector, 1);  // still c
  // a stays, b's user has none, c's user follows c down, an empty field stays empty.
  EXPECT_EQ(ws.ExportList(), (std::vector<std::string>{"ea:0:0:1", "eb:0::2", "ec:0:1:3", "none:0::4"}));
  EXPECT_EQ(ws.Slots().At(slot), nullptr);
  EXPECT_EQ(ws.Slots().GetFreeBufferIndex(), slot);  // taken again by the next object
  EXPECT_TRUE(std::filesystem::exists(dir.Path("b.bin")));
}

TEST_F(Removal, TheObjectOfTheEntryPointLeavesTheSelectorEmpty) {
  AddObjectsAndExports();
  ws.ExportList()[0] = "ea:0:2:1";
  TreeNode* c = Category(nkBinaries)->Child(2);
  const std::string question = RemovalQuestion(ws, c);
  EXPECT_NE(question.find("\nThe entry point selector is left without an object."), std::string::npos);
  EXPECT_NE(question.find("\nExport 0 and Export 2 are left without an object."), std::string::npos);
  ASSERT_TRUE(RemoveFromProject(ws, c));
  EXPECT_EQ(ws.Settings().entrySelector, -1);
  EXPECT_EQ(ws.ExportList()[0], "ea:0::1");
  EXPECT_EQ(ws.ExportList()[1], "eb:0:1:2");
}

TEST_F(Removal, AnEntryGoesAndTheLaterOnesAreRenumbered) {
  struct Case {
    NodeKind category;
    NodeKind kind;
    int removed;
    const char* question;
    std::vector<std::string> nodes;
  };
  const Case cases[] = {
      {nkExports, nkExport, 1, "Remove \"Export 1\" from the project?\nExport 2 to Export 3 become Export 1 to Export 2.",
       {"Export 0", "Export 1", "Export 2"}},
      {nkImports, nkImport, 2, "Remove \"Import 2\" from the project?\nImport 3 becomes Import 2.",
       {"Import 0", "Import 1", "Import 2"}},
      {nkExports, nkExport, 3, "Remove \"Export 3\" from the project?", {"Export 0", "Export 1", "Export 2"}},
  };
  for (const Case& c : cases) {
    SetUp();
    auto& list = c.kind == nkExport ? ws.ExportList() : ws.ImportList();
    for (int i = 0; i < 4; ++i) c.kind == nkExport ? AddExportClick(ws) : AddImportClick(ws);
    list = {"e0", "e1", "e2", "e3"};
    TreeNode* node = Category(c.category)->Child(c.removed);
    EXPECT_EQ(RemovalQuestion(ws, node), c.question);
    ASSERT_TRUE(RemoveFromProject(ws, node));
    EXPECT_EQ(Texts(c.category), c.nodes) << c.question;
    std::vector<std::string> expected = {"e0", "e1", "e2", "e3"};
    expected.erase(expected.begin() + c.removed);
    EXPECT_EQ(list, expected) << c.question;
  }
}

TEST_F(Removal, TheLastEntryBringsBackEmpty) {
  AddImportClick(ws);
  AddImportClick(ws);
  ws.ImportList() = {"p:a", "q:b"};
  ASSERT_TRUE(RemoveFromProject(ws, Category(nkImports)->Child(0)));
  ASSERT_TRUE(RemoveFromProject(ws, Category(nkImports)->Child(0)));
  EXPECT_EQ(Texts(nkImports), (std::vector<std::string>{"empty"}));
  EXPECT_TRUE(ws.ImportList().empty());
  // A new entry after the removals is numbered from 0 again.
  AddImportClick(ws);
  EXPECT_EQ(Texts(nkImports), (std::vector<std::string>{"Import 0"}));
}

// ---- The modification flag ----

TEST(ModifiedFlag, EveryKindOfChangeSetsItSavingAndOpeningClearIt) {
  TempDir dir;
  Workspace ws;
  EXPECT_FALSE(ws.Modified());
  ws.CreateProject(dir.Path("demo"), false);
  EXPECT_TRUE(ws.Modified());  // nothing of it is on disk yet
  SaveProject(ws);
  EXPECT_FALSE(ws.Modified());

  ws.CodeConfigList() = {"A", "B"};
  const std::string bin = dir.Write("o.bin", "x");
  const auto change = [&](const char* what, const std::function<void()>& step) {
    ws.ClearModified();
    step();
    EXPECT_TRUE(ws.Modified()) << what;
  };
  const auto noChange = [&](const char* what, const std::function<void()>& step) {
    ws.ClearModified();
    step();
    EXPECT_FALSE(ws.Modified()) << what;
  };
  change("add source", [&] { (void)ws.AddSources(nkCSources, {"/p/a.c"}); });
  change("add binary", [&] { (void)ws.AddBinaries({bin}); });
  change("add export", [&] { AddExportClick(ws); });
  change("add import", [&] { AddImportClick(ws); });
  change("settings", [&] { ws.EditSettings([](ProcessSettings& s) { s.maxMemory = "12"; }); });
  noChange("same settings", [&] { ws.EditSettings([](ProcessSettings& s) { s.maxMemory = "12"; }); });
  change("rename", [&] { ws.SetNodeText(ws.Tree().Root(), "other"); });
  noChange("same text", [&] { ws.SetNodeText(ws.Tree().Root(), "other"); });

  TreeNode* source = ws.Tree().NodeAt(ws.Tree().FindCategory(nkCSource));
  ws.Tree().Select(source);
  change("source configuration", [&] { SourceConfigBoxChange(ws, 1); });
  noChange("same configuration", [&] { SourceConfigBoxChange(ws, 1); });

  ws.Tree().Select(ws.Tree().NodeAt(ws.Tree().FindCategory(nkBinary)));
  change("object name", [&] { ObjNameEditChange(ws, "renamed"); });
  noChange("same object name", [&] { ObjNameEditChange(ws, "renamed"); });
  change("object configuration", [&] { CodeConfigBoxChange(ws, 1); });

  ws.Tree().Select(ws.Tree().NodeAt(ws.Tree().FindCategory(nkExport)));
  change("export entry", [&] { ExpEntryBoxChange(ws, "main:10"); });
  noChange("same export entry", [&] { ExpEntryBoxChange(ws, "main:10"); });
  change("export flags", [&] { EntryTypeBoxChange(ws, 1, 0, {}); });
  ws.Tree().Select(ws.Tree().NodeAt(ws.Tree().FindCategory(nkImport)));
  change("import process", [&] { ImpProcEditChange(ws, "proc"); });
  change("import entry", [&] { ImpEntryEditChange(ws, "entry"); });
  change("remove", [&] { ASSERT_TRUE(RemoveFromProject(ws, ws.Tree().Selected())); });

  SaveProject(ws);
  EXPECT_FALSE(ws.Modified());
  ws.MarkModified();
  OpenProject(ws, ProjectFilePath(ws));
  EXPECT_FALSE(ws.Modified());
}

}  // namespace
}  // namespace vornel
