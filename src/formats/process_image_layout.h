#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "formats/process_file_reader.h"

namespace vornel {

class TreeNode;
class Workspace;

// One stretch of the layout picture of a process file, in file order.
struct LayoutBlock {
  enum class Kind { kHeader, kExports, kImports, kObject, kMerged };
  Kind kind = Kind::kHeader;
  std::uint64_t offset = 0;
  std::uint64_t bytes = 0;
  // kObject: the object; kMerged: the first of the run and how many it holds.
  std::size_t firstObject = 0;
  std::size_t objectCount = 0;
  // Pixel columns [x0, x1) of a picture of the given width.
  int x0 = 0;
  int x1 = 0;
};

// Blocks narrower than this many pixels cannot show a colour and a border, so
// neighbouring ones merge into one run that counts them.
inline constexpr int kMinLayoutBlockPixels = 2;
// A run of such blocks grows to this width before the next begins: wide
// enough to show its count and its configurations' shares, narrow enough to
// tell where in the file it lies (the view zooms in on it).
inline constexpr int kMaxMergedRunPixels = 48;

// The picture of the file at width pixels, to scale: header, export and import
// tables (left out when empty), then the objects. Every block is at least one
// pixel wide; objects below kMinLayoutBlockPixels merge with their narrow
// neighbours. O(objects), whatever the width.
std::vector<LayoutBlock> LayoutProcessImage(const ProcessFileInfo& info, int width);

struct ConfigurationTotal {
  std::size_t objects = 0;
  std::uint64_t bytes = 0;
};

// Objects and bytes per configuration index, in index order.
std::map<std::uint8_t, ConfigurationTotal> ConfigurationTotals(const ProcessFileInfo& info);

// The binary object node each object of the file was written from, null where
// none fits. The writer takes the binary nodes in tree order and leaves out
// those whose file cannot be opened, so the k-th object named N belongs to the
// k-th binary node whose descriptor holds the name N.
std::vector<TreeNode*> ObjectNodes(const Workspace& workspace, const ProcessFileInfo& info);

}  // namespace vornel
