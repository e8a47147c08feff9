// Label lists: any text reads, the file reader agrees with the line rule, and
// every item starts with a label line.

#include <cstdint>

#include "formats/label_list.h"
#include "fuzz_support.h"
#include "platform/files.h"

using namespace vornel;
using namespace vornel::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = AsText(data, size);
  const std::vector<std::string> items = ReadLabelList(WriteScratchFile("object.LST", input));
  FUZZ_CHECK(items == LabelListItems(SplitLines(input)));
  for (const std::string& item : items) FUZZ_CHECK(item.find(':') != std::string::npos);
  return 0;
}
