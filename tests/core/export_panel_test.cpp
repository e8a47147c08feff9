/*
 * Tests ShowExportEntry and the export edit handlers against real label-list files. Showing reads
 * the selected export string and picks the object by its object field. It loads labels from the
 * ".LST" file beside each binary object of that name and fills the controls without writing to the
 * list. The handlers write edits back into the selected string.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "entry_panels_fixture.h"
#include "formats/export_panel.h"
#include "project/export_panel.h"

namespace vornel {
namespace {

TEST_F(EntryPanels, ShowingANewExportEntry) {
  AddExports({":::"});
  Select("Export 0");
  const auto view = ShowExportEntry(ws);
  ASSERT_TRUE(view);
  // An empty name and offset show as "Empty entry", and an empty object field chooses no object.
  EXPECT_EQ(view->entryText, "Empty entry");
  EXPECT_EQ(view->objectIndex, -1);
  EXPECT_TRUE(view->labels.items.empty());
  EXPECT_FALSE(view->labels.error);
  ASSERT_TRUE(view->controls);
  EXPECT_EQ(view->controls->entryItemIndex, -1);
  // The flags the process file gets for an empty field; showing writes nothing.
  EXPECT_EQ(view->controls->flags, DecodeEntryFlags(127));
  EXPECT_EQ(ws.ExportList()[0], ":::");
}

TEST_F(EntryPanels, ShownFlagsAreTheLowByte) {
  AddExports({"run:10:x:300", "run:10:x:-1"});
  Select("Export 0");
  auto view = ShowExportEntry(ws);
  ASSERT_TRUE(view && view->controls);
  // The object field "x" does not stop the flags being shown: 300 shows as the flags of 44 and -1
  // as those of 255, while the stored text stays as typed.
  EXPECT_EQ(view->controls->flags, (EntryFlags{0, 3, {false, true, false, false}}));

  Select("Export 1");
  view = ShowExportEntry(ws);
  ASSERT_TRUE(view && view->controls);
  EXPECT_EQ(view->controls->flags, (EntryFlags{3, 3, {true, true, true, true}}));
  EXPECT_EQ(ws.ExportList(), (std::vector<std::string>{"run:10:x:300", "run:10:x:-1"}));
}

TEST_F(EntryPanels, ObjectSelectionAndLabelMatch) {
  // A label is a line with its name and ':' followed by a line with its offset and '/'; an item
  // joins the two without the '/'.
  dir.Write("obj.LST", "main2:\n0020/\nmain:\n0010/\nlast:\n");
  dir.Write("other.LST", "main:\n0030/\n");
  AddObjects({dir.Path("other.BIN"), dir.Path("obj.BIN")});
  const std::vector<std::string> entries = {"main:0010:1:0", "sub:4:1:0", ":::1:", "main:1:2:", "main:1:x:"};
  AddExports(entries);

  Select("Export 0");
  auto view = ShowExportEntry(ws);
  ASSERT_TRUE(view && view->controls);
  EXPECT_EQ(view->entryText, "main:0010");
  // Object indices follow the order the binaries were added, so 1 is obj.BIN.
  EXPECT_EQ(view->objectIndex, 1);
  // The label on the last line is not offered.
  EXPECT_EQ(view->labels.items, (std::vector<std::string>{"main2:0020", "main:0010"}));
  EXPECT_EQ(view->controls->entryItemIndex, 0);  // first prefix match: main2

  Select("Export 1");
  view = ShowExportEntry(ws);
  ASSERT_TRUE(view && view->controls);
  EXPECT_EQ(view->labels.items.size(), 2u);
  // "sub" prefixes no label, so nothing is picked, though the labels still load.
  EXPECT_EQ(view->controls->entryItemIndex, -1);

  Select("Export 2");  // no name: no match even though "" prefixes everything
  view = ShowExportEntry(ws);
  ASSERT_TRUE(view && view->controls);
  EXPECT_EQ(view->entryText, "Empty entry");
  EXPECT_EQ(view->controls->entryItemIndex, -1);

  for (const char* node : {"Export 3", "Export 4"}) {  // past the last object, not a number
    Select(node);
    view = ShowExportEntry(ws);
    ASSERT_TRUE(view && view->controls) << node;
    EXPECT_EQ(view->objectIndex, -1) << node;
    EXPECT_TRUE(view->labels.items.empty()) << node;
  }
  // Showing, even of unusable entries, never rewrites the stored strings.
  EXPECT_EQ(ws.ExportList(), entries);
}

TEST_F(EntryPanels, ObjectsOfOneNameAddTheirLabelsInTreeOrder) {
  std::filesystem::create_directory(dir.Path("a"));
  std::filesystem::create_directory(dir.Path("b"));
  dir.Write("a/obj.LST", "one:\n1/\n");
  dir.Write("b/obj.LST", "two:\n2/\n");
  // Both a/obj.BIN and b/obj match the name "obj", with or without the extension; c.BIN does not.
  AddObjects({dir.Path("a/obj.BIN"), dir.Path("b/obj"), dir.Path("c.BIN")});
  const LabelItems labels = RefreshExpEntryBox(ws, "obj");
  EXPECT_EQ(labels.items, (std::vector<std::string>{"one:1", "two:2"}));
  EXPECT_FALSE(labels.error);
  EXPECT_TRUE(RefreshExpEntryBox(ws, "").items.empty());
  // An empty name and a name differing only in case match no object.
  EXPECT_TRUE(RefreshExpEntryBox(ws, "OBJ").items.empty());
}

TEST_F(EntryPanels, AMissingLabelListLeavesTheControlsToTheEntry) {
  std::filesystem::create_directory(dir.Path("a"));
  std::filesystem::create_directory(dir.Path("b"));
  std::filesystem::create_directory(dir.Path("c"));
  dir.Write("a/obj.LST", "main:\n1/\n");
  dir.Write("c/obj.LST", "late:\n2/\n");
  AddObjects({dir.Path("a/obj.BIN"), dir.Path("b/obj.BIN"), dir.Path("c/obj.BIN")});
  AddExports({"main:1:0:17"});
  Select("Export 0");

  const auto view = ShowExportEntry(ws);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->entryText, "main:1");
  EXPECT_EQ(view->objectIndex, 0);
  // b's list is missing, so the items stop at a's labels and c's "late" is never read.
  EXPECT_EQ(view->labels.items, (std::vector<std::string>{"main:1"}));
  ASSERT_TRUE(view->labels.error);
  // rfind from position 0 checks that the message begins with this text.
  EXPECT_EQ(view->labels.error->rfind("Cannot open file \"" + dir.Path("b/obj.LST") + "\". ", 0), 0u)
      << *view->labels.error;
  // Every control is filled from the entry all the same, never from an earlier one.
  ASSERT_TRUE(view->controls);
  EXPECT_EQ(view->controls->flags, EntryFlagsOf("17"));
  EXPECT_EQ(view->controls->entryItemIndex, 0);
  EXPECT_EQ(ws.ExportList()[0], "main:1:0:17");
}

TEST_F(EntryPanels, PickingAnObjectKeepsNameOffsetAndFlags) {
  dir.Write("lib.LST", "start:\n0/\n");
  AddObjects({dir.Path("obj.BIN"), dir.Path("lib.BIN")});
  AddExports({"main:10:0:17", "abc"});
  Select("Export 0");

  // The pick is written into the object field, keeping name, offset and flags, and the new
  // object's labels come back.
  auto labels = ExpObjBoxChange(ws, 1);
  ASSERT_TRUE(labels);
  EXPECT_EQ(ws.ExportList()[0], "main:10:1:17");
  EXPECT_EQ(labels->items, (std::vector<std::string>{"start:0"}));
  EXPECT_FALSE(labels->error);

  // The object without a label list: the index is stored all the same.
  labels = ExpObjBoxChange(ws, 0);
  ASSERT_TRUE(labels);
  EXPECT_EQ(ws.ExportList()[0], "main:10:0:17");
  ASSERT_TRUE(labels->error);
  EXPECT_NE(labels->error->find(dir.Path("obj.LST")), std::string::npos);

  // Indices outside the object list return no labels and leave the string as it was.
  EXPECT_FALSE(ExpObjBoxChange(ws, 2));
  EXPECT_FALSE(ExpObjBoxChange(ws, -1));
  EXPECT_EQ(ws.ExportList()[0], "main:10:0:17");

  Select("Export 1");
  ASSERT_TRUE(ExpObjBoxChange(ws, 1));
  // A string with no ':' gets only the object and its ':' in front.
  EXPECT_EQ(ws.ExportList()[1], "1:abc");
}

TEST_F(EntryPanels, EntryBoxAndFlagEdits) {
  AddExports({":::", "n:o:1:5"});
  Select("Export 0");
  // Typed text without a ':' is not written. Once it has one, it replaces the name and offset
  // fields.
  ExpEntryBoxChange(ws, "mai");
  EXPECT_EQ(ws.ExportList()[0], ":::");
  ExpEntryBoxChange(ws, "main:");
  EXPECT_EQ(ws.ExportList()[0], "main:::");
  ExpEntryBoxChange(ws, "main:0010");
  EXPECT_EQ(ws.ExportList()[0], "main:0010::");
  EntryTypeBoxChange(ws, 2, 1, {true, false, false, true});
  // PL 2, type 1 and boxes true, false, false, true encode to 150.
  EXPECT_EQ(ws.ExportList()[0], "main:0010::150");

  Select("Export 1");
  ExpEntryBoxChange(ws, "a:b:c");
  EXPECT_EQ(ws.ExportList()[1], "a:b:c:1:5");
  // Read back, the first two fields are "a" and "b", so "c" now sits in the object field.
  const auto view = ShowExportEntry(ws);
  ASSERT_TRUE(view && view->controls);
  EXPECT_EQ(view->entryText, "a:b");
  EXPECT_EQ(view->controls->flags, DecodeEntryFlags(127));  // "1:5" is no number
}

}  // namespace
}  // namespace vornel
