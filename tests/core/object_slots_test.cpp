/*
 * Checks how binary objects are recorded as fixed 72-byte descriptors in a growable table of
 * slots. A descriptor holds a 64-byte name field, a little-endian length and a configuration word,
 * and ObjectLengthUnits gives that length from a file size. The workspace tests add files through
 * AddBinaries or AddBinaryObject, and each tree node's tag is the slot index that leads back to
 * its descriptor through Slots().At. Slot numbers run across the whole workspace, so a later
 * project's objects take indices after the earlier ones.
 */
#include <gtest/gtest.h>

#include "project/binary_panel.h"
#include "project/workspace.h"
#include "binary_objects_fixture.h"

namespace vornel {
namespace {

// Copies the descriptor's raw bytes so whole layouts can be compared with EXPECT_EQ and printed on
// failure.
std::vector<std::uint8_t> Bytes(const ObjectDescriptor& d) { return {d.Raw().begin(), d.Raw().end()}; }

TEST(ObjectDescriptor, LengthForFileSizes) {
  struct Case { std::uint64_t size; std::uint32_t units; };
  // Every case matches the size plus 72 rounded up to whole units of 32: 25 gives 97, which needs
  // 4 units, and 1000 gives 1072, which needs 34.
  for (const Case c : {Case{0, 3}, {24, 3}, {25, 4}, {56, 4}, {57, 5}, {1000, 34}}) {
    EXPECT_EQ(ObjectLengthUnits(c.size), c.units) << c.size;
  }
}

TEST(ObjectDescriptor, BytesOfTheFields) {
  ObjectDescriptor d;
  d.SetName("abc");
  d.SetLength(0x01020304);
  d.SetConfigIndex(2);
  // The layout has the name in bytes 0 to 63, the length lowest byte first in 64 to 67, and the
  // configuration word in 68 to 71.
  std::vector<std::uint8_t> expected(72, 0);
  expected[0] = 'a';
  expected[1] = 'b';
  expected[2] = 'c';
  expected[64] = 0x04;
  expected[65] = 0x03;
  expected[66] = 0x02;
  expected[67] = 0x01;
  expected[71] = 0x02;  // 0x02000000, little-endian
  EXPECT_EQ(Bytes(d), expected);
  // The index sits in the top byte of the word, so index 2 reads as 0x02000000 and ConfigIndex
  // gives back 2.
  EXPECT_EQ(d.ConfigWord(), 0x02000000u);
  EXPECT_EQ(d.ConfigIndex(), 2);

  // A new, shorter name clears the old one's bytes.
  d.SetName("x");
  EXPECT_EQ(d.Name(), "x");
  EXPECT_EQ(d.Raw()[1], 0);
  // 64 bytes fill the field without a zero; longer names are cut.
  d.SetName(std::string(70, 'n'));
  EXPECT_EQ(d.Name(), std::string(64, 'n'));
  // Cutting a long name must not spill into the length field, whose lowest byte is still 0x04.
  EXPECT_EQ(d.Raw()[64], 0x04);
}

TEST(ObjectSlots, FirstFreeSlotAndGrowthWhenFull) {
  ObjectSlots slots;
  // Capacity starts at 8192, and taking slots in order makes GetFreeBufferIndex return the next
  // index each time.
  EXPECT_EQ(slots.Capacity(), 8192);
  for (int i = 0; i < 8192; ++i) {
    ASSERT_EQ(slots.GetFreeBufferIndex(), i);
    slots.Take(i);
  }
  // The 8193rd object still gets a slot of its own.
  EXPECT_EQ(slots.GetFreeBufferIndex(), 8192);
  slots.Take(8192).SetName("late");
  EXPECT_EQ(slots.At(8192)->Name(), "late");
  EXPECT_EQ(slots.UsedCount(), 8193);
  // At returns null for an index outside the slots in use, on either side.
  EXPECT_EQ(slots.At(8193), nullptr);
  EXPECT_EQ(slots.At(-1), nullptr);
  // FreeObjectSlots empties the table, so numbering starts again at 0.
  slots.FreeObjectSlots();
  EXPECT_EQ(slots.UsedCount(), 0);
  EXPECT_EQ(slots.GetFreeBufferIndex(), 0);
}

TEST_F(BinaryObjects, DescriptorForFilesOfSeveralSizes) {
  struct Case { std::string name; std::size_t size; std::uint32_t units; const char* shown; };
  // The shown text is the length in units times 32: 3 units give 96 and 34 give 1088.
  const Case cases[] = {{"a.bin", 0, 3, "96"}, {"b.bin", 24, 3, "96"}, {"c.bin", 25, 4, "128"},
                        {"d.bin", 56, 4, "128"}, {"e.bin", 1000, 34, "1088"}};
  std::vector<std::string> paths;
  for (const auto& c : cases) paths.push_back(dir.Write(c.name, std::string(c.size, '\x5A')));
  EXPECT_TRUE(ws.AddBinaries(paths).empty());
  for (int i = 0; i < 5; ++i) {
    const auto& c = cases[i];
    TreeNode* node = BinaryNode(i);
    EXPECT_EQ(node->Text(), c.name);  // inside the project folder: relative
    EXPECT_EQ(node->Kind(), nkBinary);
    EXPECT_EQ(node->Tag(), i);
    // The node's tag is the slot index, which reaches the descriptor.
    const ObjectDescriptor& d = *ws.Slots().At(node->Tag());
    EXPECT_EQ(d.Length(), c.units) << c.name;
    EXPECT_EQ(d.ConfigWord(), 0u);
    ws.Tree().Select(node);
    const auto shown = ShowBinaryDetails(ws);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->lengthText, c.shown);
    // The panel shows the name as stored in the descriptor, without the extension.
    EXPECT_EQ(shown->name, c.name.substr(0, 1));
  }
  std::vector<std::uint8_t> nameField(64, 0);
  nameField[0] = 'a';
  EXPECT_EQ(std::vector<std::uint8_t>(ws.Slots().At(0)->Raw().begin(), ws.Slots().At(0)->Raw().begin() + 64), nameField);
  EXPECT_EQ(ws.ObjectNames(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  EXPECT_EQ(ws.Tree().NodeAt(ws.Tree().FindCategory(nkBinaries))->ChildCount(), 5);  // placeholder gone
}

TEST_F(BinaryObjects, NamesFromPathsAndMissingFiles) {
  // Only the last extension is dropped, a name without one stays whole, and names are cut to 64
  // bytes. A path that does not exist still gets a slot.
  ws.AddBinaries({dir.Write("x.y.BIN", "1"), dir.Write("noext", "1"), dir.Path("missing.bin"),
                  dir.Write(std::string(80, 'L') + ".bin", "")});
  EXPECT_EQ(ws.ObjectNames(), (std::vector<std::string>{"x.y", "noext", "missing", std::string(80, 'L')}));
  EXPECT_EQ(ws.Slots().At(2)->Length(), 0u);  // could not be opened: still an object
  EXPECT_EQ(ws.Slots().At(3)->Name(), std::string(64, 'L'));
  ws.Tree().Select(BinaryNode(2));
  EXPECT_EQ(ShowBinaryDetails(ws)->lengthText, "0");
}

TEST_F(BinaryObjects, SameFileTwiceTakesTwoSlots) {
  const auto path = dir.Write("a.bin", "");
  // Nothing is merged: each path given takes its own slot and node, even when repeated.
  ws.AddBinaries({path, path});
  EXPECT_EQ(BinaryNode(0)->Tag(), 0);
  EXPECT_EQ(BinaryNode(1)->Tag(), 1);
  EXPECT_EQ(ws.ObjectNames(), (std::vector<std::string>{"a", "a"}));
}

TEST_F(BinaryObjects, SlotNumberingRunsAcrossProjects) {
  ws.AddBinaries({dir.Write("a.bin", ""), dir.Write("b.bin", "")});
  // Slots are kept when the project changes, so the next object gets slot 2, while ObjectNames
  // lists only the current project's objects.
  ws.CreateProject(dir.Path("other"), false);
  ws.AddBinaries({dir.Write("c.bin", "")});
  EXPECT_EQ(BinaryNode(0)->Tag(), 2);
  EXPECT_EQ(ws.ObjectNames(), std::vector<std::string>{"c"});
  EXPECT_EQ(ws.Slots().At(0)->Name(), "a");  // the old project's descriptors stay
}

TEST_F(BinaryObjects, ConfigurationByNameTakesTheLastEqualName) {
  // Duplicates are allowed. Lookup returns the last matching index and 0 when nothing matches, so
  // a miss and the first entry give the same result.
  ws.CodeConfigList() = {"CORE1", "RV", "CORE1"};
  EXPECT_EQ(ws.ConfigIndexByName("CORE1"), 2);
  EXPECT_EQ(ws.ConfigIndexByName("RV"), 1);
  EXPECT_EQ(ws.ConfigIndexByName("rv"), 0);  // case counts
  EXPECT_EQ(ws.ConfigIndexByName("none"), 0);
  TreeNode* category = ws.Tree().NodeAt(ws.Tree().FindCategory(nkBinaries));
  TreeNode* node = ws.AddBinaryObject(category, dir.Write("h.BIN", ""), ws.ConfigIndexByName("RV"));
  // RV is index 1, which lands in the top byte of the configuration word.
  EXPECT_EQ(ws.Slots().At(node->Tag())->ConfigWord(), 0x01000000u);
}

}  // namespace
}  // namespace vornel
