/*
 * Builds and reads the entries of the pending list as "path|kind|tag". Compiler and converter
 * entries carry the run's node tag, and assembler entries leave the tag empty. ParsePendingEntry
 * reads an entry from its right end.
 */
#include "toolchain/pending_entry.h"

#include "text/integer_text.h"

namespace vornel {

std::string CompilerPendingEntry(const std::string& outputPath, NodeTag tag) {
  return outputPath + "|" + std::to_string(nkLlvmFiles) + "|" + std::to_string(tag);
}

std::string ConverterPendingEntry(const std::string& asmPath, NodeTag tag) {
  return asmPath + "|" + std::to_string(nkAssmSources) + "|" + std::to_string(tag);
}

std::string AssemblerPendingEntry(const std::string& logPath) {
  return logPath + "|" + std::to_string(nkBinaries) + "|";
}

PendingEntry ParsePendingEntry(std::string_view entry) {
  PendingEntry parsed;
  const auto tagBar = entry.rfind('|');
  // With no bar, the whole text is the path. A bar at the very start ("|5") leaves the path empty.
  // In both cases kind stays 0 and tag stays -1.
  if (tagBar == std::string_view::npos || tagBar == 0) {
    parsed.path = std::string(entry.substr(0, tagBar));
    return parsed;
  }
  const auto kindBar = entry.rfind('|', tagBar - 1);
  if (kindBar == std::string_view::npos) {
    parsed.path = std::string(entry.substr(0, tagBar));
    return parsed;
  }
  // Example: "a|b|2|7" gives tagBar 5 and kindBar 3, so the path is "a|b", kind 2 and tag 7.
  // "log|4|" has an empty tag text, which reads as -1.
  parsed.path = std::string(entry.substr(0, kindBar));
  parsed.kind = StrToIntDef(entry.substr(kindBar + 1, tagBar - kindBar - 1), 0);
  parsed.tag = StrToIntDef(entry.substr(tagBar + 1), -1);
  return parsed;
}

}  // namespace vornel
