// Assembler object lists: any text reads, and the harvest adds at most one
// object per block, each once, each a file that exists beside the list.

#include <cstdint>
#include <set>

#include "fuzz_support.h"
#include "platform/files.h"
#include "project/workspace.h"
#include "toolchain/object_list_harvest.h"

using namespace vornel;
using namespace vornel::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool objectsMade = [] {
    // Names the seeds use, so some blocks name files that exist.
    for (const char* name : {"alpha", "beta", "my object"}) WriteScratchFile(std::string(name) + ".BIN", name);
    return true;
  }();
  (void)objectsMade;

  const std::string_view input = AsText(data, size);
  const auto items = ObjectListItems(SplitLines(input));
  WriteScratchFile("source.obj", input);

  Workspace ws;
  ws.CreateProject(ScratchDir() + "project", false);
  ws.CodeConfigList() = {"CORE0", "CORE1", "CORE1"};
  const HarvestResult result = HarvestObjectList(ws, ScratchDir() + "source.log");
  FUZZ_CHECK(result.added >= 0 && static_cast<std::size_t>(result.added) <= items.size());

  std::set<std::string> paths;
  const ProjectTree& tree = ws.Tree();
  for (int i = 0; i < tree.Count(); ++i) {
    const TreeNode* node = tree.NodeAt(i);
    if (node->Kind() != nkBinary) continue;
    // Stored relative to the project folder when inside it.
    const std::string path = ws.ResolvedPath(node->Text());
    FUZZ_CHECK(paths.insert(path).second);
    FUZZ_CHECK(FileExists(path));
    FUZZ_CHECK(ws.Slots().At(node->Tag()) != nullptr);
  }
  FUZZ_CHECK(paths.size() == static_cast<std::size_t>(result.added));
  return 0;
}
