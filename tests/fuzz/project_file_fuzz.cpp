// The project file: any text opens, and a project saved, opened again and
// saved again gives the same text.

#include <cstdint>
#include <cstdio>

#include "formats/project_file.h"
#include "fuzz_support.h"
#include "platform/files.h"
#include "project/workspace.h"
#include "text/error.h"

using namespace vornel;
using namespace vornel::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input = WriteScratchFile("in.project", AsText(data, size));
  const std::string saved = ScratchDir() + "saved.project";
  std::remove(saved.c_str());

  // Reused as the window reuses its one workspace from project to project;
  // a fresh one per input would spend most of the run on the slot table.
  static Workspace first;
  static Workspace second;
  first.Slots().ClearObjectSlots();
  second.Slots().ClearObjectSlots();
  OpenProject(first, input);
  // The name from the file could point anywhere; the save stays in the scratch folder.
  first.Settings().processName = "saved";
  try {
    SaveProject(first);
  } catch (const VornelError&) {
    return 0;  // refused with a message naming the file: not a fault
  }
  const std::string text = ReadFileText(saved);

  OpenProject(second, saved);
  FUZZ_CHECK(second.Settings().processName == "saved");
  SaveProject(second);
  FUZZ_CHECK(ReadFileText(saved) == text);
  return 0;
}
