/*
 * Lays a process file out as pixel columns for the image view and maps its objects back to the
 * project tree. LayoutProcessImage scales header, tables and objects to the width left to right,
 * folding narrow objects into merged runs. ConfigurationTotals sums objects and bytes per
 * configuration index, and ObjectNodes pairs each object with a same-named binary node.
 */
#include "formats/process_image_layout.h"

#include <algorithm>
#include <unordered_map>

#include "formats/process_file_layout.h"
#include "project/workspace.h"

namespace vornel {

namespace {

// Pixel column of a file offset; exact in 64 bits up to files of 2^48 bytes
// at widths below 65536.
int Column(std::uint64_t offset, std::uint64_t total, int width) {
  if (total == 0) return 0;
  // Multiplies before dividing, so a small offset is not cut to 0 first: offset 250 of 1000 bytes
  // at width 400 gives column 100.
  return static_cast<int>(offset * static_cast<std::uint64_t>(width) / total);
}

}  // namespace

std::vector<LayoutBlock> LayoutProcessImage(const ProcessFileInfo& info, int width) {
  std::vector<LayoutBlock> blocks;
  if (width <= 0) return blocks;
  const std::uint64_t total = std::max<std::uint64_t>(info.fileLength, 1);
  int lastEnd = 0;
  // Places a block; a block that would vanish still gets one column.
  const auto place = [&](LayoutBlock block) {
    // Blocks never overlap and are at least one column wide. Clipping to the width stops only
    // where it would empty a block, so many tiny blocks can push x1 past width.
    block.x0 = std::max(lastEnd, Column(block.offset, total, width));
    block.x1 = std::max(block.x0 + 1, Column(block.offset + block.bytes, total, width));
    block.x1 = std::min(block.x1, std::max(width, block.x0 + 1));
    lastEnd = block.x1;
    blocks.push_back(block);
  };

  namespace L = process_layout;
  const std::uint64_t exportsOffset = L::kHeaderSize;
  const std::uint64_t exportsBytes = std::uint64_t{info.header.exportCount} * L::kExportRecordSize;
  const std::uint64_t importsBytes = std::uint64_t{info.header.importCount} * L::kImportRecordSize;
  place({LayoutBlock::Kind::kHeader, 0, L::kHeaderSize});
  if (exportsBytes > 0) place({LayoutBlock::Kind::kExports, exportsOffset, exportsBytes});
  if (importsBytes > 0) place({LayoutBlock::Kind::kImports, exportsOffset + exportsBytes, importsBytes});

  // A run of narrow objects waiting to be placed, merged when it holds more than one.
  LayoutBlock run;
  bool inRun = false;
  const auto flush = [&] {
    if (!inRun) return;
    // A run of one object is shown as that object, not as a merge.
    if (run.objectCount == 1) run.kind = LayoutBlock::Kind::kObject;
    place(run);
    inRun = false;
  };
  for (std::size_t i = 0; i < info.objects.size(); ++i) {
    const ProcessObject& object = info.objects[i];
    const int x0 = Column(object.fileOffset, total, width);
    const int x1 = Column(object.fileOffset + object.lengthBytes, total, width);
    // A wide enough object ends any pending run before it is placed alone.
    if (x1 - x0 >= kMinLayoutBlockPixels) {
      flush();
      place({LayoutBlock::Kind::kObject, object.fileOffset, object.lengthBytes, i, 1});
      continue;
    }
    if (!inRun) {
      run = {LayoutBlock::Kind::kMerged, object.fileOffset, 0, i, 0};
      inRun = true;
    }
    run.bytes += object.lengthBytes;
    ++run.objectCount;
    // A run that has grown wide enough is a block of its own.
    if (Column(run.offset + run.bytes, total, width) - Column(run.offset, total, width) >= kMaxMergedRunPixels)
      flush();
  }
  // Places the run still open after the last object.
  flush();
  return blocks;
}

std::map<std::uint8_t, ConfigurationTotal> ConfigurationTotals(const ProcessFileInfo& info) {
  std::map<std::uint8_t, ConfigurationTotal> totals;
  for (const ProcessObject& object : info.objects) {
    ConfigurationTotal& total = totals[object.configurationIndex];
    ++total.objects;
    total.bytes += object.lengthBytes;
  }
  return totals;
}

std::vector<TreeNode*> ObjectNodes(const Workspace& workspace, const ProcessFileInfo& info) {
  std::unordered_map<std::string, std::vector<TreeNode*>> nodesByName;
  const auto binaries = workspace.Tree().NodesOfKind(nkBinary);
  // Walking backwards fills each name's list in reverse tree order, so back() and pop_back() hand
  // out the first unused node in tree order.
  for (auto it = binaries.rbegin(); it != binaries.rend(); ++it) {
    TreeNode* node = *it;
    const ObjectDescriptor* descriptor = workspace.Slots().At(node->Tag());
    if (descriptor != nullptr) nodesByName[descriptor->Name()].push_back(node);
  }
  std::vector<TreeNode*> nodes;
  nodes.reserve(info.objects.size());
  for (const ProcessObject& object : info.objects) {
    auto found = nodesByName.find(object.name);
    // An object with no unused node of its name gets null, keeping the result aligned with
    // info.objects.
    if (found == nodesByName.end() || found->second.empty()) {
      nodes.push_back(nullptr);
      continue;
    }
    nodes.push_back(found->second.back());
    found->second.pop_back();
  }
  return nodes;
}

}  // namespace vornel
