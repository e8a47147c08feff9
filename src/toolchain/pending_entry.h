#pragma once

#include <string>
#include <string_view>

#include "project/project_tree.h"

namespace vornel {

// One tool run waiting for its output, as the pending list holds it:
// "path|kind|tag". kind is the category that takes the result: nkLlvmFiles
// for a compiler run, nkAssmSources for a converter run, nkBinaries for an
// assembler run.
struct PendingEntry {
  std::string path;
  NodeKind kind = 0;
  NodeTag tag = -1;
};

// "outputPath|2|tag": the compiler's output and the compiled source's tag.
std::string CompilerPendingEntry(const std::string& outputPath, NodeTag tag);
// "asmPath|3|tag": the converter's ASSM source and the LLVM file's tag.
std::string ConverterPendingEntry(const std::string& asmPath, NodeTag tag);
// "logPath|4|": the assembler's log.
std::string AssemblerPendingEntry(const std::string& logPath);

// Splits an entry from its end, so a path that itself holds "|" stays whole.
// A kind that is not an integer reads as 0 (a kind nothing is done for), a
// tag that is not one as -1.
PendingEntry ParsePendingEntry(std::string_view entry);

}  // namespace vornel
