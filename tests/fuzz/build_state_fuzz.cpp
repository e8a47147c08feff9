// The build state file: any bytes load (a damaged file holds no stamps), and
// bytes that pass the end mark's hash still never read outside the file; a
// stamp set after them reads back as set.

#include <cstdint>

#include "fuzz_support.h"
#include "toolchain/build_state.h"

using namespace vornel;
using namespace vornel::fuzz;

namespace {

// The input as the body of a file whose end mark holds: what the hash would
// otherwise keep the parser from ever seeing.
std::string Sealed(std::string_view body) {
  const std::string empty = BuildState().Text();  // the header, then 'E' and 8 bytes of hash
  std::string text = empty.substr(0, empty.size() - 9);
  text += body;
  const std::uint64_t sum = StateHash(text);
  text += 'E';
  text.append(reinterpret_cast<const char*>(&sum), sizeof sum);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = AsText(data, size);
  for (const std::string& bytes : {std::string(input), Sealed(input)}) {
    const std::string path = WriteScratchFile("demo.project.state", bytes);
    BuildState state;
    state.Load(path);
    // Nothing read is kept until a build keeps it.
    FUZZ_CHECK(state.Changed() == (state.Size() > 0));

    const std::string output(input.substr(0, input.size() / 2));
    const std::string header(input.substr(input.size() / 2));
    const FileStamp made{true, 1, 2, 3, 4, 5};
    state.Set(output, made, FileStamp{}, 42, {{header, made}, {output, FileStamp{}}});
    std::string error;
    FUZZ_CHECK(state.Save(path, &error));
    BuildState again;
    again.Load(path);
    FUZZ_CHECK(again.Size() == 1);
    const OutputStamp* stamp = again.Find(output);
    FUZZ_CHECK(stamp && stamp->output == made && !stamp->deps.exists && stamp->command == 42);
    FUZZ_CHECK(stamp->inputs.size() == 2 && again.Input(stamp->inputs[0]).path == header &&
               again.Input(stamp->inputs[0]).stamp == made && again.Input(stamp->inputs[1]).path == output &&
               !again.Input(stamp->inputs[1]).stamp.exists);
    FUZZ_CHECK(again.Database() == state.Database());
  }
  return 0;
}
