/*
 * Builds files with ProcessImage, reads them back through ReadProcessFileSummary, and checks what
 * LayoutProcessImage and ConfigurationTotals make of them. The layout test walks the blocks in
 * order. Any gap or overlap in offsets, any backward step in x, or any object skipped or counted
 * twice fails that row.
 */
#include <gtest/gtest.h>

#include "core/process_image.h"
#include "core/temp_dir.h"
#include "formats/process_file_reader.h"
#include "formats/process_image_layout.h"

namespace vornel {
namespace {

// Whatever the file, the picture covers the objects in order, once each, left
// to right within the width, and no drawn block is narrower than a pixel.
TEST(ProcessImageLayout, CoversEveryObjectOnceInOrderAtAnyScale) {
  struct Row {
    const char* name;
    int objects;
    std::size_t bigObjectBytes;  // 0: none; else one large object first
    int width;
    bool expectMerged;
  };
  // Merging is required wherever blocks would outnumber pixels. 5,000 objects cannot each get a
  // block at least one pixel wide in 800 pixels. At width 3, the three tables and one object block
  // already need four pixels.
  const Row rows[] = {
      {"one object", 1, 0, 600, false},
      {"5,000 objects", 5000, 0, 800, true},
      {"one large object among 5,000 small ones", 5000, 4 << 20, 800, true},
      {"narrower than the tables", 3, 0, 3, true},
  };
  TempDir dir;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ProcessImage image;
    image.AddExport("main", 0, 0, 0);
    image.AddImport("sys", "open");
    if (row.bigObjectBytes > 0) image.AddObject("big", std::string(row.bigObjectBytes, 'B'), 1);
    // Empty contents make each object 96 bytes, and the configurations cycle through 0, 1 and 2.
    for (int i = 0; i < row.objects; ++i) image.AddObject("o" + std::to_string(i), "", static_cast<std::uint8_t>(i % 3));
    const ProcessFileInfo info = ReadProcessFileSummary(dir.Write("a.process", image.Bytes()));
    const std::vector<LayoutBlock> blocks = LayoutProcessImage(info, row.width);

    ASSERT_GE(blocks.size(), 4u);
    EXPECT_EQ(blocks[0].kind, LayoutBlock::Kind::kHeader);
    EXPECT_EQ(blocks[1].kind, LayoutBlock::Kind::kExports);
    EXPECT_EQ(blocks[2].kind, LayoutBlock::Kind::kImports);
    std::size_t nextObject = 0;
    std::uint64_t nextOffset = 0;
    int lastX = 0;
    bool merged = false;
    for (const LayoutBlock& block : blocks) {
      // The first block must start at 0 and each later block where the previous one ended.
      // Together with the fileLength check below, this means the blocks tile the whole file.
      EXPECT_EQ(block.offset, nextOffset);
      nextOffset = block.offset + block.bytes;
      EXPECT_GE(block.x0, lastX);
      EXPECT_GT(block.x1, block.x0);
      lastX = block.x1;
      // Object and merged blocks each carry a run of object indices, and these runs must follow
      // one another from 0 up to the object count.
      if (block.kind == LayoutBlock::Kind::kObject || block.kind == LayoutBlock::Kind::kMerged) {
        EXPECT_EQ(block.firstObject, nextObject);
        nextObject += block.objectCount;
      }
      if (block.kind == LayoutBlock::Kind::kMerged) {
        merged = true;
        EXPECT_GE(block.objectCount, 2u);
      }
    }
    EXPECT_EQ(nextObject, info.objects.size());
    EXPECT_EQ(nextOffset, info.fileLength);
    EXPECT_EQ(merged, row.expectMerged);
    // Only a picture narrower than its fixed parts may run past its width.
    if (row.width >= 8) {
      EXPECT_LE(lastX, row.width);
      EXPECT_LE(blocks.size(), static_cast<std::size_t>(row.width));
    }
    if (row.bigObjectBytes > 0) {
      EXPECT_EQ(blocks[3].kind, LayoutBlock::Kind::kObject);
      // The 4 MiB object takes 131,075 units, about nine tenths of the file beside 5,000 objects
      // of 96 bytes, so its block must keep more than half the width.
      EXPECT_GT(blocks[3].x1 - blocks[3].x0, row.width / 2);
    }
  }
}

TEST(ProcessImageLayout, TotalsPerConfiguration) {
  ProcessImage image;
  image.AddObject("a", "", 0);
  image.AddObject("b", std::string(25, 'x'), 2);
  image.AddObject("c", "", 2);
  TempDir dir;
  // Only configurations that have objects get an entry, so 1 is absent. The 25-byte object takes 4
  // units (128 bytes) and each empty one takes 96 bytes, so configuration 2 totals 224.
  const auto totals = ConfigurationTotals(ReadProcessFileSummary(dir.Write("a.process", image.Bytes())));
  ASSERT_EQ(totals.size(), 2u);
  EXPECT_EQ(totals.at(0).objects, 1u);
  EXPECT_EQ(totals.at(0).bytes, 96u);
  EXPECT_EQ(totals.at(2).objects, 2u);
  EXPECT_EQ(totals.at(2).bytes, 128u + 96u);
}

}  // namespace
}  // namespace vornel
