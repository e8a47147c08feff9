// The process file reader behind `vornel inspect`: any bytes are either
// refused with a message or read into parts that lie inside the file.

#include <cstdint>

#include "formats/process_file_reader.h"
#include "fuzz_support.h"
#include "text/error.h"

using namespace vornel;
using namespace vornel::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ProcessFileInfo info;
  try {
    info = ReadProcessFile(WriteScratchFile("in.process", AsText(data, size)));
  } catch (const VornelError&) {
    return 0;
  }
  FUZZ_CHECK(info.fileLength == size);
  FUZZ_CHECK(info.exports.size() == info.header.exportCount);
  FUZZ_CHECK(info.imports.size() == info.header.importCount);
  for (const ProcessObject& object : info.objects) {
    FUZZ_CHECK(object.fileOffset + object.lengthBytes <= size);
    FUZZ_CHECK(object.contentOffset + object.contentLength + object.paddingLength <= size);
    FUZZ_CHECK(object.fileSizeMin <= object.fileSizeMax);
  }
  return 0;
}
