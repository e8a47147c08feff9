#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "formats/export_panel.h"
#include "formats/project_file.h"
#include "project/import_panel.h"
#include "project/export_panel.h"
#include "project/source_panel.h"
#include "project/binary_panel.h"
#include "project/entries.h"
#include "project/project_state.h"
#include "project/removal.h"
#include "project/workspace.h"
#include "temp_dir.h"

namespace vornel {
namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TreeNode* ChildOf(Workspace& ws, NodeKind category, int row) {
  return ws.Tree().NodeAt(ws.Tree().FindCategory(category))->Child(row);
}

// A project with one of everything.
struct Project {
  Project() {
    ws.CodeConfigList() = {"core-a", "core-b"};
    ws.CreateProject(dir.Path("demo"), true);
    (void)ws.AddSources(nkCSources, {dir.Write("a.c", ""), dir.Write("b.c", "")});
    (void)ws.AddSources(nkAssmSources, {dir.Write("boot.asm", "")});
    (void)ws.AddBinaries({dir.Write("x.bin", "12345"), dir.Write("y.bin", "1")});
    AddExportClick(ws);
    AddExportClick(ws);
    AddImportClick(ws);
    ws.ExportList() = {"main:10:0:1", "aux:20:1:2"};
    ws.ImportList() = {"kernel:open"};
    ws.Settings().entrySelector = 1;
  }
  std::string Saved() {
    SaveProject(ws);
    return ReadAll(ProjectFilePath(ws));
  }
  void Select(TreeNode* node) { ws.Tree().Select(node); }

  TempDir dir;
  Workspace ws;
};

TEST(ProjectState, EveryChangeUndoneAndRedoneGivesTheSameProjectFile) {
  const struct {
    const char* name;
    std::function<void(Project&)> change;
  } changes[] = {
      {"add sources", [](Project& t) { (void)t.ws.AddSources(nkCSources, {t.dir.Write("c.c", "")}); }},
      {"add binary", [](Project& t) { (void)t.ws.AddBinaries({t.dir.Write("z.bin", "123")}); }},
      {"add export", [](Project& t) { AddExportClick(t.ws); }},
      {"add import", [](Project& t) { AddImportClick(t.ws); }},
      {"remove source", [](Project& t) { RemoveFromProject(t.ws, ChildOf(t.ws, nkCSources, 0)); }},
      {"remove binary", [](Project& t) { RemoveFromProject(t.ws, ChildOf(t.ws, nkBinaries, 0)); }},
      {"remove export", [](Project& t) { RemoveFromProject(t.ws, ChildOf(t.ws, nkExports, 0)); }},
      {"remove the last import", [](Project& t) { RemoveFromProject(t.ws, ChildOf(t.ws, nkImports, 0)); }},
      {"rename a file", [](Project& t) { t.ws.SetNodeText(ChildOf(t.ws, nkCSources, 1), "/elsewhere/b.c"); }},
      {"process settings", [](Project& t) { t.ws.EditSettings([](ProcessSettings& s) { s.taskId = "7f"; }); }},
      {"object name",
       [](Project& t) {
         t.Select(ChildOf(t.ws, nkBinaries, 1));
         ObjNameEditChange(t.ws, "renamed");
       }},
      {"object configuration",
       [](Project& t) {
         t.Select(ChildOf(t.ws, nkBinaries, 0));
         CodeConfigBoxChange(t.ws, 1);
       }},
      {"source configuration",
       [](Project& t) {
         t.Select(ChildOf(t.ws, nkCSources, 0));
         SourceConfigBoxChange(t.ws, 1);
       }},
      {"export entry text",
       [](Project& t) {
         t.Select(ChildOf(t.ws, nkExports, 1));
         ExpEntryBoxChange(t.ws, "start:40");
       }},
      {"export object",
       [](Project& t) {
         t.Select(ChildOf(t.ws, nkExports, 0));
         (void)ExpObjBoxChange(t.ws, 1);
       }},
      {"export flags",
       [](Project& t) {
         t.Select(ChildOf(t.ws, nkExports, 0));
         EntryTypeBoxChange(t.ws, 2, 1, {true, false, true, false});
       }},
      {"import fields",
       [](Project& t) {
         t.Select(ChildOf(t.ws, nkImports, 0));
         ImpProcEditChange(t.ws, "fs");
         ImpEntryEditChange(t.ws, "read:all");
       }},
      {"build options",
       [](Project& t) {
         ProjectOptions options;
         options.compilerOptions = "-Wall";
         options.SetForConfig("core-a", "-DCORE_A");
         t.ws.SetOptions(std::move(options));
       }},
      {"a tool run's object",
       [](Project& t) {
         t.ws.AddBinaryObject(t.ws.Tree().NodeAt(t.ws.Tree().FindCategory(nkBinaries)), t.dir.Write("boot.bin", "1"), 1);
       }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.name);
    Project p;
    Workspace& ws = p.ws;
    const std::string bytesBefore = p.Saved();
    const ProjectState before = CaptureProjectState(ws);
    c.change(p);
    const ProjectState after = CaptureProjectState(ws, &before);
    ASSERT_FALSE(after.SameProject(before));
    const std::string bytesAfter = p.Saved();
    ASSERT_NE(bytesAfter, bytesBefore);

    RestoreProjectState(ws, before);
    EXPECT_EQ(p.Saved(), bytesBefore);
    EXPECT_TRUE(CaptureProjectState(ws).SameProject(before));
    RestoreProjectState(ws, after);
    EXPECT_EQ(p.Saved(), bytesAfter);
    // Undone twice over: slots given back and taken again stay consistent.
    RestoreProjectState(ws, before);
    EXPECT_EQ(p.Saved(), bytesBefore);
    EXPECT_EQ(ws.Slots().UsedCount(), ws.Tree().CountKind(nkBinary));
  }
}

TEST(ProjectState, FieldEditsShareTheTreeAndKeepTheSelection) {
  Project p;
  Workspace& ws = p.ws;
  p.Select(ChildOf(ws, nkImports, 0));
  const ProjectState before = CaptureProjectState(ws);
  ImpProcEditChange(ws, "fs");
  const ProjectState after = CaptureProjectState(ws, &before);
  EXPECT_EQ(after.tree, before.tree);  // one copy of the tree for both
  EXPECT_FALSE(TreeDiffers(ws, before));

  TreeNode* selected = ws.Tree().Selected();
  RestoreProjectState(ws, before);
  EXPECT_EQ(ws.Tree().Selected(), selected);  // the tree was not rebuilt: the node is the same
  EXPECT_EQ(ws.ImportList().front(), "kernel:open");
}

}  // namespace
}  // namespace vornel
