#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "formats/process_file_reader.h"

namespace vornel {

// vornel inspect FILE.process [--json]: shows what a process file holds.
int RunInspectCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

extern const Command kInspectCommand;

// The two forms of the report, for a file already read.
void WriteInspectText(const ProcessFileInfo& info, std::ostream& out);
void WriteInspectJson(const ProcessFileInfo& info, std::ostream& out);

}  // namespace vornel
