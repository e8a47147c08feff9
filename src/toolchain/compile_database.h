#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vornel {

class Workspace;
struct BuildItem;

// compile_commands.json: what clangd and other editors read to know how each
// C source is compiled. One entry per C source of the project, with the
// arguments a build runs (a launcher such as distcc left out, as it does not
// change the compile).

// The file in the project folder.
std::string CompileDatabasePath(const Workspace& workspace);

// The file's text.
std::string CompileDatabaseText(const Workspace& workspace);
// The same from a build's plan (see PlanBuild), whose items hold the commands.
// "directory" is the folder the tools run in (ToolFolder).
std::string CompileDatabaseText(const Workspace& workspace, const std::vector<BuildItem>& items);

// What CompileDatabaseText(items) is made of as one hash: while it stays, so
// does the text. Uses each compile's commandHash.
std::uint64_t CompileDatabaseKey(const Workspace& workspace, const std::vector<BuildItem>& items);

// Writes the file through a durable replace, only when its text changed, so
// an editor watching it is not told of a change that is none. False with the
// reason in error when it cannot be written.
[[nodiscard]] bool WriteCompileDatabase(const Workspace& workspace, std::string* error);
[[nodiscard]] bool WriteCompileDatabase(const Workspace& workspace, const std::vector<BuildItem>& items,
                                        std::string* error);

}  // namespace vornel
