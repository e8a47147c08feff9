#include <gtest/gtest.h>

#include "entry_panels_fixture.h"
#include "project/import_panel.h"

namespace vornel {
namespace {

TEST_F(EntryPanels, ImportShowAndEdits) {
  AddImports({"x:y", "abc"});
  Select("Import 0");
  auto view = ShowImportEntry(ws);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->processName, "x");
  EXPECT_EQ(view->entryName, "y");

  // One change of the process name to a text holding ':'.
  ImpProcEditChange(ws, "a:b");
  EXPECT_EQ(ws.ImportList()[0], "a:b:y");
  view = ShowImportEntry(ws);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->processName, "a");
  EXPECT_EQ(view->entryName, "b:y");
  ImpEntryEditChange(ws, "z");
  EXPECT_EQ(ws.ImportList()[0], "a:z");

  // Shown with the fields holding the texts of Import 0: both change, and the
  // entry comes back with a ':' in front.
  Select("Import 1");
  view = ShowImportEntry(ws);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->processName, "");
  EXPECT_EQ(view->entryName, "abc");
  ImpProcEditChange(ws, view->processName);
  ImpEntryEditChange(ws, view->entryName);
  EXPECT_EQ(ws.ImportList()[1], ":abc");
}

}  // namespace
}  // namespace vornel
