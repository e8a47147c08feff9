/*
 * Implements the add command. RunAddCommand parses the arguments and RunAdd opens the project for
 * editing. Gather then turns each operand (a file, a folder or a glob pattern) into per-category
 * file lists and collects every problem without touching the workspace. Only when nothing went
 * wrong are the lists handed to Workspace::AddNewFiles, one category at a time in kAddedKinds
 * order. Then the project is saved and the result is written as JSON or as one summary line; any
 * problem or refused path ends the command with exit code 1 before the save.
 */
#include "cli/add_command.h"

#include <algorithm>
#include <array>
#include <map>

#include "cli/json_writer.h"
#include "cli/project_edit.h"
#include "platform/files.h"
#include "platform/folder_walk.h"
#include "platform/paths.h"
#include "project/file_kinds.h"
#include "text/error.h"
#include "text/glob.h"

namespace vornel {

namespace {

// The --kind value is checked by CategoryOfKindName at parse time, so RunAdd can rely on it naming
// a category. An empty --config value is refused here rather than taken as the default.
constexpr Option kAddOptions[] = {
    {.name = "kind",
     .valueName = "KIND",
     .help = "add the files as this kind whatever their extension: c (C sources),\n"
             "llvm (LLVM files), asm (ASSM sources) or bin (binary objects); a\n"
             "folder then gives only the files of that kind",
     .needs = "--kind needs one of c, llvm, asm, bin",
     .accepts = [](std::string_view value) { return CategoryOfKindName(value).has_value(); }},
    {.name = "config",
     .valueName = "NAME",
     .help = "the code configuration of the sources and objects added; by\n"
             "default the project's \"Default configuration\"",
     .needs = "--config needs a configuration name",
     .accepts = [](std::string_view value) { return !value.empty(); }},
    kSettingsOption,
    kJsonOption,
};

// This order decides the order in which categories are added and the order of the JSON "added"
// keys, where all four keys are always written.
constexpr std::array<NodeKind, 4> kAddedKinds = {nkCSources, nkLlvmFiles, nkAssmSources, nkBinaries};

// What the operands name, by category, in the order given.
struct Gathered {
  // Keyed by NodeKind in a std::map, so later loops over the per-category results go in NodeKind
  // order, not operand order.
  std::map<NodeKind, std::vector<std::string>> files;
  std::vector<std::string> problems;  // each stops the command
  // Only folder walks add to this; a pattern match of no kind becomes a problem instead.
  std::size_t otherKind = 0;          // files of no kind below the folders given
};

// The category a file goes to: the one --kind names, else its extension's.
std::optional<NodeKind> CategoryFor(const std::string& path, std::optional<NodeKind> kind) {
  // A given --kind overrides the extension entirely; nullopt means neither gave a category and the
  // caller records NoKindText.
  return kind ? kind : CategoryOfFile(path);
}

// Gather passes the operand as typed, while GatherPattern passes the rebuilt full path of the
// match.
std::string NoKindText(const std::string& path) {
  return path + " is not a C source (.c), LLVM file (.llvm), ASSM source (.asm, .s, .assm) or binary object (.bin); "
                "--kind adds it as one";
}

// Every file below a folder that is of the kind asked for, or of any kind.
void GatherFolder(const std::string& folder, std::optional<NodeKind> kind, Gathered& into) {
  // Problems of the walk are appended rather than thrown, so one unreadable folder does not hide
  // the problems of later operands.
  KindListing listing = FilesOfKindBelow(folder, kind);
  into.problems.insert(into.problems.end(), listing.problems.begin(), listing.problems.end());
  into.otherKind += listing.otherKind;
  for (auto& [category, files] : listing.files)
    into.files[category].insert(into.files[category].end(), files.begin(), files.end());
}

// A pattern: the folders before its first pattern character are walked, and
// what lies below them is matched against the rest.
void GatherPattern(const std::string& pattern, std::optional<NodeKind> kind, Gathered& into) {
  const std::string whole = ResolvePath({}, pattern);
  std::size_t cut = 0;
  for (std::size_t at = 0; at < whole.size(); ++at) {
    if (IsPathDelimiter(whole[at])) cut = at;
    if (whole[at] == '*' || whole[at] == '?') break;
  }
  // cut 0 means the wildcard lies in the first part below the root, so the root itself is walked.
  const std::string folder = cut == 0 ? std::string("/") : whole.substr(0, cut);
  // The listing's paths have '/' between their parts, on every system.
  std::string rest = whole.substr(cut + 1);
  std::replace(rest.begin(), rest.end(), kPathDelim, '/');
  // A fixed folder part that is missing gives the same message as a pattern with no match.
  if (!IsDirectory(folder)) {
    into.problems.push_back(FormatMessage("no file matches '%s'", {pattern}));
    return;
  }
  // Every file below the folder is listed by relative path and tested against rest, so a pattern
  // costs a full walk of that folder.
  const FolderListing listing = FilesBelow(folder);
  std::size_t matched = 0;
  for (const std::string& relative : listing.files) {
    if (!GlobMatch(rest, relative)) continue;
    ++matched;
    // The match is rebuilt as a full path with the system's own delimiter, as the other operand
    // kinds give.
    std::string path = IncludeTrailingDelimiter(folder) + relative;
    std::replace(path.begin(), path.end(), '/', kPathDelim);
    // Unlike a folder operand, a matched file of no kind is a problem, not a count in otherKind.
    if (const auto category = CategoryFor(path, kind)) into.files[*category].push_back(path);
    else into.problems.push_back(NoKindText(path));
  }
  // Unreadable subfolders are still reported when some files matched.
  if (matched == 0) into.problems.push_back(FormatMessage("no file matches '%s'", {pattern}));
  for (const std::string& problem : listing.problems) into.problems.push_back("cannot read the folder " + problem);
}

// Each operand is tested in this order: existing folder, existing file, then a glob pattern only
// when nothing exists at that path, else a missing path. A VornelError from any step becomes a
// problem for that operand alone, and the loop goes on, so one run reports every problem together.
Gathered Gather(const std::vector<std::string>& operands, std::optional<NodeKind> kind) {
  Gathered gathered;
  for (const std::string& operand : operands) {
    try {
      const std::string path = ResolvePath({}, operand);
      if (IsDirectory(path)) {
        GatherFolder(path, kind, gathered);
      } else if (FileExists(path)) {
        if (const auto category = CategoryFor(path, kind)) gathered.files[*category].push_back(path);
        else gathered.problems.push_back(NoKindText(operand));
      } else if (HasGlobChars(operand)) {
        GatherPattern(operand, kind, gathered);
      } else {
        gathered.problems.push_back(FormatMessage("%s: no such file or folder", {operand}));
      }
    } catch (const VornelError& e) {
      gathered.problems.push_back(e.what());
    }
  }
  return gathered;
}

// Example: n 1 gives "1 " and the kind's name; n 3 gives "3 ", the name and an appended "s".
std::string Counted(std::size_t n, NodeKind category) {
  return std::to_string(n) + " " + FileKindName(category) + (n == 1 ? "" : "s");
}

// Only the four kAddedKinds reach here; any category past the first three is written as
// "binaries".
const char* JsonName(NodeKind category) {
  switch (category) {
    case nkCSources: return "cSources";
    case nkLlvmFiles: return "llvmFiles";
    case nkAssmSources: return "assmSources";
    default: return "binaries";
  }
}

int RunAdd(const EditArgs& args, std::ostream& out, std::ostream& err) {
  const ParsedArgs& given = args.project.given;
  const std::optional<NodeKind> kind =
      given.Has("kind") ? CategoryOfKindName(*given.Last("kind")) : std::optional<NodeKind>();
  // An empty name stands for the project's default configuration when passed to AddNewFiles.
  const std::string config = given.Last("config").value_or("");

  ProjectEdit edit;
  if (const int code = OpenForEdit(kAddCommand, args.project, edit, err); code != kExitOk) return code;
  Workspace& ws = *edit.workspace;
  // A name is checked only when the project lists configurations; with none listed, any name
  // passes. The error lists every name, comma separated.
  if (!config.empty() && !ws.CodeConfigList().empty() && !ws.FindConfig(config)) {
    std::string names;
    for (const std::string& listed : ws.CodeConfigList()) names += (names.empty() ? "" : ", ") + listed;
    ReportError(FormatMessage("there is no code configuration \"%s\" (there are: %s)", {config, names}), err);
    return kExitFailure;
  }

  // Everything is looked at before anything is added: a mistyped operand
  // leaves the project as it was.
  const Gathered gathered = Gather(args.operands, kind);
  // Any problem aborts before AddNewFiles is called, so the workspace is untouched.
  if (!gathered.problems.empty()) {
    for (const std::string& problem : gathered.problems) ReportError(problem, err);
    ReportError("nothing added", err);
    return kExitFailure;
  }

  std::map<NodeKind, Workspace::AddOutcome> outcomes;
  std::vector<std::string> refused;
  for (const NodeKind category : kAddedKinds) {
    const auto files = gathered.files.find(category);
    if (files == gathered.files.end()) continue;
    // Each category gets one AddNewFiles call with all its gathered files, and the refused paths
    // of all categories are collected.
    outcomes[category] = ws.AddNewFiles(category, files->second, config);
    refused.insert(refused.end(), outcomes[category].refused.begin(), outcomes[category].refused.end());
  }
  // A refused path returns before SaveEdit, so the project file is not written even when other
  // categories were added in memory.
  if (!refused.empty()) {
    for (const std::string& path : refused) ReportError(Workspace::RefusedPathMessage(path), err);
    ReportError("nothing added", err);
    return kExitFailure;
  }
  // Read before SaveEdit and handed to WriteEditJson as the change flag.
  const bool changed = ws.Modified();
  if (const int code = SaveEdit(edit, err); code != kExitOk) return code;

  std::size_t alreadyThere = 0;
  for (const auto& [category, outcome] : outcomes) alreadyThere += outcome.alreadyThere.size();
  // JSON lists the added count of every category (0 when absent), every already-present path, and
  // otherKind; it never prints the text line.
  if (args.project.json) {
    WriteEditJson(edit, changed, [&](JsonWriter& json) {
                    json.Key("added").BeginObject();
                    for (const NodeKind category : kAddedKinds) {
                      const auto it = outcomes.find(category);
                      json.Key(JsonName(category)).Number(it == outcomes.end() ? 0 : it->second.added);
                    }
                    json.EndObject();
                    json.Key("alreadyInProject").BeginArray();
                    for (const auto& [category, outcome] : outcomes)
                      for (const std::string& path : outcome.alreadyThere) json.String(path);
                    json.EndArray();
                    json.Key("otherKindBelowFolders").Number(gathered.otherKind);
                  },
                  out);
    return kExitOk;
  }
  // Categories with nothing added are left out of the text. Example: "added 2 …s, 1 …; 3 already
  // in the project; 1 file of another kind below the folders left out".
  std::string added;
  for (const auto& [category, outcome] : outcomes)
    if (outcome.added > 0) added += (added.empty() ? "" : ", ") + Counted(outcome.added, category);
  out << (added.empty() ? std::string("added nothing") : "added " + added);
  if (alreadyThere > 0) out << "; " << alreadyThere << " already in the project";
  if (gathered.otherKind > 0)
    out << "; " << gathered.otherKind << (gathered.otherKind == 1 ? " file" : " files")
        << " of another kind below the folders left out";
  out << '\n';
  return kExitOk;
}

}  // namespace

// Has no extra help text; its options are kAddOptions.
const Command kAddCommand = {"add", "FILE.project PATH...",
                             "Add files, folders or quoted patterns to a project (options: --kind KIND, --config NAME, "
                             "--settings FILE, --json)",
                             RunAddCommand, nullptr, kAddOptions};

// A parse failure exits with 2, and --help exits with 0 before any project is opened.
int RunAddCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const auto parsed = ParseEditArgs(kAddCommand, args, "no file to add given", err);
  if (!parsed) return kExitUsage;
  if (parsed->project.help) {
    WriteCommandHelp(kAddCommand, out);
    return kExitOk;
  }
  return RunAdd(*parsed, out, err);
}

}  // namespace vornel
