#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vornel {

class Workspace;

// The project file's keys of the process settings ("Global Settings") and of
// the build options, in the file's order; "Compiler options NAME" stands for
// one key per configuration.
std::vector<std::string> SettableKeys();

// Sets what the project file's key (any letter case) holds to value, as the
// settings panel and the build options dialog would take it: integers and
// ranges are checked, and a value they would not take is refused with a
// message that names the field as the panel labels it. Returns that message,
// or "" when the value was set (a real change marks the project modified).
std::string SetProjectKey(Workspace& workspace, std::string_view key, std::string_view value);

// Why a process name cannot name the project's files ("" when it can): the
// project and process files are the name with an extension in the project
// folder, so it must be a plain file name.
std::string ProcessNameProblem(std::string_view name);

}  // namespace vornel
