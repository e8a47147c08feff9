#include "toolchain/compile_database.h"

#include <cstdio>
#include <filesystem>
#include <set>

#include "platform/atomic_file.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "project/workspace.h"
#include "text/error.h"
#include "toolchain/tool_commands.h"

namespace vornel {

namespace {

// A JSON string. Bytes from 0x80 up pass as they are: paths are bytes, and
// the editors reading the file take them back the same way.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + '"';
}

}  // namespace

std::string CompileDatabasePath(const Workspace& workspace) {
  return workspace.ProjectDir() + "compile_commands.json";
}

std::string CompileDatabaseText(const Workspace& workspace) {
  std::string text = "[";
  const ProjectTree& tree = workspace.Tree();
  std::set<std::string> written;  // a source listed twice is one entry
  // The runs start in our working folder: a relative path in them means from there.
  std::error_code ignored;
  const std::string directory = std::filesystem::current_path(ignored).string();
  const int count = tree.Count();
  for (int i = 0; i < count; ++i) {
    const TreeNode* node = tree.NodeAt(i);
    if (node->Kind() != nkCSource || !written.insert(node->Text()).second) continue;
    const ToolCommand command = CLangCommand(workspace, node->Text(), true, node->Tag());
    std::string arguments;
    if (!command.launched) arguments += Quoted(command.program);
    for (const std::string& arg : command.args) arguments += (arguments.empty() ? "" : ", ") + Quoted(arg);
    text += std::string(written.size() == 1 ? "\n" : ",\n") + "  {\n    \"directory\": " + Quoted(directory) + ",\n    \"file\": " + Quoted(workspace.ResolvedPath(node->Text())) + ",\n    \"output\": " +
            Quoted(LlvmOutputPath(workspace, node->Text())) + ",\n    \"arguments\": [" + arguments + "]\n  }";
  }
  return text + (written.empty() ? "]\n" : "\n]\n");
}

bool WriteCompileDatabase(const Workspace& workspace, std::string* error) {
  const std::string path = CompileDatabasePath(workspace);
  const std::string text = CompileDatabaseText(workspace);
  try {
    if (FileExists(path) && ReadFileText(path) == text) return true;
  } catch (const VornelError&) {
    // Unreadable: written anew below, or the write says why not.
  }
  return WriteFileAtomically(path, text, error);
}

}  // namespace vornel
