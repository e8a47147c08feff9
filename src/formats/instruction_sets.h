#pragma once

#include <optional>
#include <string>

namespace vornel {

class Workspace;

// How many instruction-set files the settings file holds ("SET0" to "SET31")
// and the instruction sets dialog takes.
inline constexpr int kMaxInstructionSetFiles = 32;

// The code configuration name on the first ISET line of an instruction-set
// file: the first line whose first token, upper-cased, is ISET. The name is
// the next token (possibly empty). nullopt when no line qualifies. Reading
// stops at that line, so the rest of a large file is never read. Throws
// VornelError "Cannot open file "%s". %s" when the file cannot be read.
std::optional<std::string> ReadInstructionSetName(const std::string& path);

// Rebuilds CodeConfigList with the names of the files of ISetList, in order,
// and the open project's nodes take their configurations' places in it
// (Workspace::ReplaceConfigList). A file that cannot be read ends the scan
// with its error; the names read before it make the list.
void ScanInstructionSets(Workspace& workspace);

}  // namespace vornel
