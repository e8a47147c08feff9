/*
 * Checks that the binary panel's handlers change only the selected object's descriptor. Choosing
 * configuration 2 sets the slot's config word to 0x02000000, and a rename sets only the slot's
 * name, not the tree text or the object-name list. With the root selected, both handlers change
 * nothing and ShowBinaryDetails gives nothing.
 */
#include <gtest/gtest.h>

#include "binary_objects_fixture.h"
#include "project/binary_panel.h"

namespace vornel {
namespace {

TEST_F(BinaryObjects, PanelEditsReachOnlyTheSelectedObjectsDescriptor) {
  ws.CodeConfigList() = {"A", "B", "C"};
  ws.AddBinaries({dir.Write("a.bin", ""), dir.Write("b.bin", "")});
  ws.Tree().Select(BinaryNode(0));
  CodeConfigBoxChange(ws, 2);
  EXPECT_EQ(ws.Slots().At(0)->ConfigWord(), 0x02000000u);
  EXPECT_EQ(ShowBinaryDetails(ws)->configIndex, 2);
  ObjNameEditChange(ws, "abc");
  EXPECT_EQ(ws.Slots().At(0)->Name(), "abc");
  EXPECT_EQ(BinaryNode(0)->Text(), "a.bin");  // the path stays
  EXPECT_EQ(ws.ObjectNames()[0], "a");                  // and so do the lists
  EXPECT_EQ(ws.Slots().At(1)->Name(), "b");

  ws.Tree().Select(ws.Tree().Root());
  ObjNameEditChange(ws, "zzz");
  CodeConfigBoxChange(ws, 1);
  EXPECT_FALSE(ShowBinaryDetails(ws));
  EXPECT_EQ(ws.Slots().At(0)->Name(), "abc");
  EXPECT_EQ(ws.Slots().At(0)->ConfigWord(), 0x02000000u);
}

}  // namespace
}  // namespace vornel
