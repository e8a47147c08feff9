/*
 * Implements the "tree" command, which opens a project and reports what it holds: the tree, the
 * process settings, the build options, the export and import lists and the objects. RunTreeCommand
 * parses the arguments. A help request goes to WriteCommandHelp; otherwise RunTree opens the
 * project through OpenProjectForCommand and calls WriteTreeJson when --json is given, else
 * WriteTreeText. Both writers read only the opened Workspace and walk the same sections in the
 * same order. The text form passes every file-derived string through DisplayQuote, while the JSON
 * form hands raw strings to JsonWriter. A binary node whose slot holds no descriptor is left out
 * of both forms.
 */
#include "cli/tree_command.h"

#include <algorithm>

#include "cli/json_writer.h"
#include "cli/project_command.h"
#include "cli/text_escape.h"
#include "formats/process_file_texts.h"
#include "project/workspace.h"

namespace vornel {

namespace {

// The options the tree command accepts. kTreeCommand points at this array, so argument parsing and
// the help text draw on the same list.
constexpr Option kTreeOptions[] = {kSettingsOption, kJsonOption};

}  // namespace

// The synopsis stays short enough for the help's command column.
const Command kTreeCommand = {"tree", "FILE.project [OPTIONS]",
                              "Show the tree, settings, entries and objects of a project (options: --settings FILE, "
                              "--json)",
                              RunTreeCommand, nullptr, kTreeOptions};

namespace {

// Counts ancestors by following Parent until it is null, so a root node gives 0 and its child 1.
// The text form indents two spaces per level with it, and the JSON form writes it as "depth".
int Depth(const TreeNode* node) {
  int depth = 0;
  for (const TreeNode* p = node->Parent(); p != nullptr; p = p->Parent()) ++depth;
  return depth;
}

std::string Number(long long value) { return std::to_string(value); }

// Formats a configuration index with its name from CodeConfigList: with three names, index 1 gives
// 1 ("second"). A negative index, or one at or past the end such as 5, gives "5 (no such
// configuration)" instead of reading outside the list.
std::string ConfigText(const Workspace& workspace, int index) {
  const auto& list = workspace.CodeConfigList();
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return Number(index) + " (no such configuration)";
  return Number(index) + " (" + DisplayQuote(list[static_cast<std::size_t>(index)]) + ")";
}

// Pads each label to the longest label plus two spaces so the values share one column. With "Task
// ID" (7) and "Process name" (12), the first gets 7 spaces and the second 2. width is never below
// any label's size, so the subtraction cannot wrap.
void WriteRows(const std::vector<std::pair<std::string, std::string>>& rows, std::ostream& out) {
  std::size_t width = 0;
  for (const auto& row : rows) width = std::max(width, row.first.size());
  for (const auto& [label, value] : rows) out << "  " << label << std::string(width - label.size() + 2, ' ') << value << '\n';
}

// Writes a heading with the entry count, then each entry with its zero-based position. An empty
// list writes the heading with 0 and nothing else.
void WriteEntries(const char* title, const std::vector<std::string>& entries, std::ostream& out) {
  out << '\n' << title << ": " << entries.size() << '\n';
  for (std::size_t n = 0; n < entries.size(); ++n) out << "  " << n << "  " << DisplayQuote(entries[n]) << '\n';
}

int RunTree(const ProjectCommandArgs& args, std::ostream& out, std::ostream& err) {
  Workspace workspace;
  // Any nonzero code from opening the project is returned as is, and nothing is written to out.
  if (const int code = OpenProjectForCommand(kTreeCommand, args, workspace, err); code != kExitOk) return code;
  if (args.json)
    WriteTreeJson(workspace, out);
  else
    WriteTreeText(workspace, out);
  return kExitOk;
}

}  // namespace

void WriteTreeText(const Workspace& workspace, std::ostream& out) {
  out << "Project folder " << DisplayQuote(workspace.ProjectDir()) << "\n\nTree\n";
  // Nodes come in the order ForEachNode visits them, each indented by its depth and marked missing
  // or excluded when those flags are set.
  workspace.Tree().ForEachNode([&out](const TreeNode* node) {
    out << std::string(static_cast<std::size_t>(2 * Depth(node)), ' ') << DisplayQuote(node->Text()) << "  kind "
        << node->Kind() << "  tag " << node->Tag() << (node->Missing() ? "  missing" : "")
        << (node->Excluded() ? "  excluded" : "") << '\n';
  });

  const ProcessSettings& s = workspace.Settings();
  std::string selector = "none";
  // The selector is shown with its object's name only when it indexes ObjectNames. A negative
  // value, or one at or past the end of the list, prints as "none".
  if (s.entrySelector >= 0 && static_cast<std::size_t>(s.entrySelector) < workspace.ObjectNames().size())
    selector = Number(s.entrySelector) + " (" +
               DisplayQuote(workspace.ObjectNames()[static_cast<std::size_t>(s.entrySelector)]) + ")";
  std::string stacks;
  // Joins the four per-level stack values with ", ", for example "0, 4096, 0, 8192" for CPL0 to
  // CPL3.
  for (int level = 0; level < 4; ++level) stacks += (level > 0 ? ", " : "") + Number(s.StackValue(level));
  out << "\nSettings\n";
  WriteRows({{"Process name", DisplayQuote(s.processName)},
             {"Privilege level", Number(s.CplValue())},
             {"Task ID", DisplayQuote(s.taskId)},
             {"Process flags", ProcessFlagsText(s.flags)},
             {"Entry point selector", selector},
             {"Entry point offset", DisplayQuote(s.entryOffset)},
             {"Max allowable memory", DisplayQuote(s.maxMemory)},
             {"Max objects count", DisplayQuote(s.maxObjects)},
             {"System stack length", DisplayQuote(s.systemStack)},
             {"Process timer", DisplayQuote(s.timer)},
             {"System queue", Number(s.SystemQueueValue())},
             {"Regular queue", Number(s.RegularQueueValue())},
             {"Stack sizes CPL0-3", stacks}},
            out);

  const ProjectOptions& options = workspace.Options();
  out << "\nBuild options\n";
  // The general compiler options come first, then one row per entry of configOptions in its
  // iteration order, and likewise for the converter options. The default configuration row is
  // added only when one is set.
  std::vector<std::pair<std::string, std::string>> rows{{"Compiler options", DisplayQuote(options.compilerOptions)}};
  for (const auto& [config, value] : options.configOptions)
    rows.emplace_back("Compiler options " + config, DisplayQuote(value));
  rows.emplace_back("Converter options", DisplayQuote(options.converterOptions));
  for (const auto& [config, value] : options.converterConfigOptions)
    rows.emplace_back("Converter options " + config, DisplayQuote(value));
  rows.emplace_back("Output folder", DisplayQuote(options.outputFolder));
  if (!options.defaultConfig.empty()) rows.emplace_back("Default configuration", DisplayQuote(options.defaultConfig));
  WriteRows(rows, out);

  WriteEntries("Exports", workspace.ExportList(), out);
  WriteEntries("Imports", workspace.ImportList(), out);

  // The count printed is the number of binary nodes. A node whose tag has no descriptor in Slots
  // is skipped below, so fewer lines than the count can follow.
  const auto binaries = workspace.Tree().NodesOfKind(nkBinary);
  out << "\nObjects: " << binaries.size() << '\n';
  for (const TreeNode* node : binaries) {
    const ObjectDescriptor* d = workspace.Slots().At(node->Tag());
    if (d == nullptr) continue;
    // Length is in units, and the byte figure is length times kUnitSize.
    out << "  slot " << node->Tag() << "  " << DisplayQuote(d->Name()) << "  length " << d->Length() << " ("
        << d->Length() * kUnitSize << " bytes)  config " << ConfigText(workspace, d->ConfigIndex()) << '\n';
  }
}

void WriteTreeJson(const Workspace& workspace, std::ostream& out) {
  JsonWriter json(out);
  json.BeginObject();
  json.Key("projectDir").String(workspace.ProjectDir());

  json.Key("nodes").BeginArray();
  workspace.Tree().ForEachNode([&](const TreeNode* node) {
    json.BeginObject();
    json.Key("text").String(node->Text());
    // The file a relative path names, taken from the project folder.
    if (IsFileKind(node->Kind())) json.Key("path").String(workspace.ResolvedPath(node->Text()));
    json.Key("kind").NumberText(Number(node->Kind()));
    json.Key("tag").NumberText(Number(node->Tag()));
    json.Key("missing").Bool(node->Missing());
    // "excluded" is written only for file kinds, while "missing" is written for every node.
    if (IsFileKind(node->Kind())) json.Key("excluded").Bool(node->Excluded());
    json.Key("depth").NumberText(Number(Depth(node)));
    json.EndObject();
  });
  json.EndArray();

  const ProcessSettings& s = workspace.Settings();
  json.Key("settings").BeginObject();
  json.Key("name").String(s.processName);
  json.Key("cpl").NumberText(Number(s.CplValue()));
  json.Key("taskId").String(s.taskId);
  json.Key("flags").BeginArray();
  // One boolean per element of s.flags, in order.
  for (const bool flag : s.flags) json.Bool(flag);
  json.EndArray();
  // Unlike the text form, the raw selector number is written even when it indexes no object.
  json.Key("entrySelector").NumberText(Number(s.entrySelector));
  json.Key("entryOffset").String(s.entryOffset);
  json.Key("maxMemory").String(s.maxMemory);
  json.Key("maxObjects").String(s.maxObjects);
  json.Key("systemStack").String(s.systemStack);
  json.Key("timer").String(s.timer);
  json.Key("systemQueue").NumberText(Number(s.SystemQueueValue()));
  json.Key("regularQueue").NumberText(Number(s.RegularQueueValue()));
  json.Key("stacks").BeginArray();
  for (int level = 0; level < 4; ++level) json.NumberText(Number(s.StackValue(level)));
  json.EndArray();
  json.EndObject();

  // One loop writes both lists from key/pointer pairs, so the exports and imports share the same
  // array layout.
  for (const auto& [key, list] : {std::pair{"exports", &workspace.ExportList()}, {"imports", &workspace.ImportList()}}) {
    json.Key(key).BeginArray();
    for (const std::string& entry : *list) json.String(entry);
    json.EndArray();
  }

  const ProjectOptions& options = workspace.Options();
  json.Key("buildOptions").BeginObject();
  json.Key("compilerOptions").String(options.compilerOptions);
  json.Key("configurations").BeginObject();
  for (const auto& [config, value] : options.configOptions) json.Key(config).String(value);
  json.EndObject();
  json.Key("converterOptions").String(options.converterOptions);
  json.Key("converterConfigurations").BeginObject();
  for (const auto& [config, value] : options.converterConfigOptions) json.Key(config).String(value);
  json.EndObject();
  json.Key("outputFolder").String(options.outputFolder);
  // Always written, as an empty string when no default is set, whereas the text form leaves the
  // row out.
  json.Key("defaultConfiguration").String(options.defaultConfig);
  json.EndObject();

  json.Key("objects").BeginArray();
  for (const TreeNode* node : workspace.Tree().NodesOfKind(nkBinary)) {
    const ObjectDescriptor* d = workspace.Slots().At(node->Tag());
    if (d == nullptr) continue;
    json.BeginObject();
    json.Key("slot").NumberText(Number(node->Tag()));
    json.Key("name").String(d->Name());
    // The length goes through Number rather than NumberText and is in units, with no byte figure
    // as in the text form.
    json.Key("length").Number(d->Length());
    json.Key("config").NumberText(Number(d->ConfigIndex()));
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
}

// Returns kExitUsage when the arguments do not parse. With --help it writes the help and returns
// kExitOk without opening any project.
int RunTreeCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const auto parsed = ParseProjectCommandArgs(kTreeCommand, args, err);
  if (!parsed) return kExitUsage;
  if (parsed->help) {
    WriteCommandHelp(kTreeCommand, out);
    return kExitOk;
  }
  return RunTree(*parsed, out, err);
}

}  // namespace vornel
