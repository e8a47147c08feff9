#include "toolchain/compile_database.h"

#include <cstdio>
#include <string_view>
#include <unordered_set>

#include "platform/atomic_file.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "project/project_outputs.h"
#include "project/workspace.h"
#include "text/error.h"
#include "toolchain/build_all.h"
#include "toolchain/build_state.h"
#include "toolchain/tool_commands.h"

namespace vornel {

namespace {

// A JSON string added to out. Bytes from 0x80 up pass as they are: paths are
// bytes, and the editors reading the file take them back the same way.
void AddQuoted(std::string& out, const std::string& text) {
  out += '"';
  std::size_t plain = 0;  // start of the run of bytes that need no escape
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') [[likely]]
      continue;
    out.append(text, plain, i - plain);
    plain = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
        out += escaped;
      }
    }
  }
  out.append(text, plain, std::string::npos);
  out += '"';
}

}  // namespace

std::string CompileDatabasePath(const Workspace& workspace) {
  return ProjectOutputPath(workspace, ProjectOutput::kCompileDatabase);
}

std::string CompileDatabaseText(const Workspace& workspace) {
  return CompileDatabaseText(workspace, PlanBuild(workspace, {}).items);
}

std::string CompileDatabaseText(const Workspace& workspace, const std::vector<BuildItem>& items) {
  std::string text = "[";
  // Grown once rather than doubled through megabytes.
  std::size_t size = 0;
  for (const BuildItem& item : items) {
    size += 96 + 2 * item.file.size() + item.output.size() + item.command.program.size();
    for (const std::string& arg : item.command.args) size += arg.size() + 4;
  }
  text.reserve(size);
  std::unordered_set<std::string_view> written;  // a source listed twice is one entry
  // The runs start in the project folder: a relative path in them means from there.
  std::string directory;
  AddQuoted(directory, ToolFolder(workspace));
  for (const BuildItem& item : items) {
    if (item.kind != RunKind::Compile || !written.insert(item.source).second) continue;
    const ToolCommand& command = item.command;
    text += written.size() == 1 ? "\n" : ",\n";
    text += "  {\n    \"directory\": ";
    text += directory;
    text += ",\n    \"file\": ";
    AddQuoted(text, item.file);
    text += ",\n    \"output\": ";
    AddQuoted(text, item.output);
    text += ",\n    \"arguments\": [";
    bool first = true;
    if (!command.launched) {
      AddQuoted(text, command.program);
      first = false;
    }
    for (const std::string& arg : command.args) {
      if (!first) text += ", ";
      AddQuoted(text, arg);
      first = false;
    }
    text += "]\n  }";
  }
  return text + (written.empty() ? "]\n" : "\n]\n");
}

std::uint64_t CompileDatabaseKey(const Workspace& workspace, const std::vector<BuildItem>& items) {
  std::string made = ToolFolder(workspace);
  made += '\0';
  for (const BuildItem& item : items) {
    if (item.kind != RunKind::Compile) continue;
    for (const std::string* text : {&item.source, &item.file, &item.output}) (made += *text) += '\0';
    made.append(reinterpret_cast<const char*>(&item.commandHash), sizeof item.commandHash);
  }
  return StateHash(made);
}

bool WriteCompileDatabase(const Workspace& workspace, std::string* error) {
  return WriteCompileDatabase(workspace, PlanBuild(workspace, {}).items, error);
}

bool WriteCompileDatabase(const Workspace& workspace, const std::vector<BuildItem>& items, std::string* error) {
  const std::string path = CompileDatabasePath(workspace);
  const std::string text = CompileDatabaseText(workspace, items);
  try {
    if (FileExists(path) && ReadFileText(path) == text) return true;
  } catch (const VornelError&) {
    // Unreadable: written anew below, or the write says why not.
  }
  return WriteFileAtomically(path, text, error);
}

}  // namespace vornel
