#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "formats/process_diff.h"

namespace vornel {

// vornel diff OLD.process NEW.process [--json]: what changed between two
// process files. Exit 0 equal, 1 different, 2 unreadable input or wrong usage,
// as diff and cmp do.
int RunDiffCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

extern const Command kDiffCommand;

void WriteDiffText(const ProcessDiff& diff, std::ostream& out);
void WriteDiffJson(const ProcessDiff& diff, std::ostream& out);

}  // namespace vornel
