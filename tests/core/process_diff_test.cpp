/*
 * Checks the one-line change report that ProcessChangeLine builds from an optional previous
 * summary and a current one. Each image is written to a temporary file and read back with
 * ReadProcessFileSummary, so the sizes compared are the ones the reader derives from the bytes.
 * Each row pairs two summaries with the exact line expected.
 */
#include <gtest/gtest.h>

#include "core/process_image.h"
#include "core/temp_dir.h"
#include "formats/process_diff.h"
#include "formats/process_file_reader.h"

namespace vornel {
namespace {

TEST(ProcessChangeLine, SaysWhatTheBuildChanged) {
  TempDir dir;
  // Every image is written over the same x.process, so each summary is taken before the next write
  // replaces the file.
  const auto summary = [&dir](const ProcessImage& image) {
    return ReadProcessFileSummary(dir.Write("x.process", image.Bytes()));
  };
  // The expected 704 bytes are the 128-byte header, two 64-byte exports, boot's 184 bytes plus its
  // 72-byte descriptor in 8 units of 32 (256 bytes), and vectors' 100+72 bytes rounded up to 6
  // units (192).
  ProcessImage grown;
  grown.AddExport("main", 0, 0x54, 0x10);
  grown.AddExport("irq", 0, 0x54, 0x40);
  grown.AddObject("boot", std::string(184, 'B'));
  grown.AddObject("vectors", std::string(100, 'V'), 1);

  ProcessImage many;
  ProcessImage manyGrown;
  for (int i = 0; i < 10; ++i) {
    const std::string name = "obj" + std::to_string(i);
    many.AddObject(name, "");
    // Object i grows from 3 units to 3+i, that is by i*32 bytes. Ten 96-byte objects plus the
    // header make 1088 bytes, and the growth totals 32*45 = 1440, giving 2528.
    manyGrown.AddObject(name, std::string(static_cast<std::size_t>(i) * 32, 'x'));
  }

  const ProcessFileInfo base = summary(BaseImage());
  const ProcessFileInfo grownInfo = summary(grown);
  const ProcessFileInfo manyInfo = summary(many);
  const ProcessFileInfo manyGrownInfo = summary(manyGrown);
  struct Row {
    const char* name;
    const ProcessFileInfo* previous;
    const ProcessFileInfo* current;
    std::string line;
  };
  const Row rows[] = {
      {"first build", nullptr, &base, "demo.process: 608 bytes (new)"},
      {"no change", &base, &base, "demo.process: 608 bytes (unchanged)"},
      {"grown object and an export", &base, &grownInfo,
       "demo.process: 704 bytes (+96: boot +32, vectors 0; 1 export added)"},
      {"shrunk back", &grownInfo, &base, "demo.process: 608 bytes (-96: boot -32, vectors 0; 1 export removed)"},
      // Many objects: only the largest changes are named.
      {"many objects", &manyInfo, &manyGrownInfo,
       "demo.process: 2528 bytes (+1440: obj9 +288, obj8 +256, obj7 +224, obj6 +192, 5 more)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ProcessChangeLine("demo.process", row.previous, *row.current), row.line);
  }
}

}  // namespace
}  // namespace vornel
