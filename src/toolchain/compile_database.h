#pragma once

#include <string>

namespace vornel {

class Workspace;

// compile_commands.json: what clangd and other editors read to know how each
// C source is compiled. One entry per C source of the project, with the
// arguments a build runs (a launcher such as distcc left out, as it does not
// change the compile).

// The file in the project folder.
std::string CompileDatabasePath(const Workspace& workspace);

// The file's text.
std::string CompileDatabaseText(const Workspace& workspace);

// Writes the file through a durable replace, only when its text changed, so
// an editor watching it is not told of a change that is none. False with the
// reason in error when it cannot be written.
[[nodiscard]] bool WriteCompileDatabase(const Workspace& workspace, std::string* error);

}  // namespace vornel
