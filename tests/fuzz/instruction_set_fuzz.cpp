// Instruction-set files: any text gives a name or none, and a name of more
// than one character is one token, free of delimiters.

#include <cstdint>

#include "formats/instruction_sets.h"
#include "fuzz_support.h"

using namespace vornel;
using namespace vornel::fuzz;

namespace {

bool IsDelimiter(unsigned char c) {
  return c <= 0x2F || c == ':' || c == ';' || c == '=' || c == '[' || c == ']' || c == '{' || c == '}';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto name = ReadInstructionSetName(WriteScratchFile("core.iset", AsText(data, size)));
  if (name && name->size() > 1) {
    for (const char c : *name) FUZZ_CHECK(!IsDelimiter(static_cast<unsigned char>(c)));
  }
  return 0;
}
