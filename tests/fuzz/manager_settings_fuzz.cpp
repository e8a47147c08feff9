// The manager settings file: any text reads, and what was read is written and
// read back with the same window placement and the same tool settings.

#include <cstdint>
#include <cstdio>

#include "formats/manager_settings.h"
#include "fuzz_support.h"
#include "project/workspace.h"
#include "text/error.h"

using namespace vornel;
using namespace vornel::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input = WriteScratchFile("in.ini", AsText(data, size));
  // Reading replaces every value it reads, so one workspace serves every input.
  static Workspace first;
  static Workspace second;
  WindowPlacement placement{325, 119, 1368, 775, false};
  ReadManagerSettings(input, first, placement);

  const std::string saved = ScratchDir() + "saved.ini";
  std::remove(saved.c_str());
  try {
    WriteManagerSettings(saved, first, placement);
  } catch (const VornelError&) {
    return 0;  // refused with a message naming the file: not a fault
  }
  WindowPlacement again{0, 0, 0, 0, true};
  ReadManagerSettings(saved, second, again);
  FUZZ_CHECK(again == placement);
  FUZZ_CHECK(second.Tools.CLangPath == first.Tools.CLangPath);
  FUZZ_CHECK(second.Tools.CLangParams == first.Tools.CLangParams);
  FUZZ_CHECK(second.Tools.Llvm2AsmPath == first.Tools.Llvm2AsmPath);
  FUZZ_CHECK(second.Tools.AssmPath == first.Tools.AssmPath);
  FUZZ_CHECK(second.ISetList() == first.ISetList());
  FUZZ_CHECK(second.RecentList() == first.RecentList());
  return 0;
}
