// The profile (INI) reader: any text loads, gives itself back unchanged, and a
// key written into it reads back as written, however odd the text around it.

#include <cstdint>

#include "fuzz_support.h"
#include "platform/profile_file.h"
#include "text/error.h"

using namespace vornel;
using namespace vornel::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = AsText(data, size);
  ProfileFile file;
  file.Load(WriteScratchFile("in.ini", input));
  FUZZ_CHECK(file.Text() == input);
  (void)file.ReadString("Global Settings", "Name", "");
  (void)file.ReadInteger("Position", "Left", 7);

  // A key in a section the text may already hold, in any shape.
  try {
    file.WriteString("Global Settings", "Name", "written value");
    file.WriteString("New Section", "Key", "");
  } catch (const VornelError&) {
    return 0;  // a refused write is a reported error, not a fault
  }
  ProfileFile again;
  again.Load(WriteScratchFile("again.ini", file.Text()));
  FUZZ_CHECK(again.ReadString("Global Settings", "Name", "default") == "written value");
  FUZZ_CHECK(again.ReadString("New Section", "Key", "default").empty());
  return 0;
}
