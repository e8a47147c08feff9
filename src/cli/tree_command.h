#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/command.h"

namespace vornel {

class Workspace;

// vornel tree PROJECT.project [--settings FILE] [--json]: opens a project as
// the window does and shows what the window then holds.
int RunTreeCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

extern const Command kTreeCommand;

// The two forms of the report, for a workspace holding an opened project.
void WriteTreeText(const Workspace& workspace, std::ostream& out);
void WriteTreeJson(const Workspace& workspace, std::ostream& out);

}  // namespace vornel
