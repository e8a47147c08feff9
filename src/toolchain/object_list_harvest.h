#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formats/object_file.h"
#include "formats/process_file.h"

namespace vornel {

class ProjectTree;
class TreeNode;
class Workspace;

// One object named by an assembler's object list.
struct ObjectListItem {
  std::string name;    // the object file is this name with ".BIN", beside the list
  std::string config;  // the code configuration name, blanks kept
};

// The object list of an assembler run: its log path with the extension ".obj".
std::string ObjectListPath(std::string_view logPath);

// The objects of an object list's lines, in order. A block is five lines: a
// whole number of 0 or more, a blank and the name; exactly TAB "Object"; an
// unread line; the configuration after the first "=" (the whole line without
// one); and a fifth line that must exist.
std::vector<ObjectListItem> ObjectListItems(const std::vector<std::string>& lines);

// An object the harvest left out, or a problem of the list itself (then
// object is empty), with the reason: "outside the object list's folder",
// "not a regular file", "a folder", "cannot be read: REASON", "missing".
// An object that joined in an earlier harvest and now fails leaves the
// project: "...; it leaves the project".
struct HarvestWarning {
  std::string object;
  std::string reason;
  bool ofList = false;  // about the list itself, not an object (whose name may be empty)
  bool operator==(const HarvestWarning&) const = default;
};

// One line for the run's output and the Issues list, naming the object and
// why it was left out, or what is wrong with the list.
std::string HarvestWarningText(const HarvestWarning& warning, const std::string& listPath);

// Nodes by the resolved path of their files, valid for one tree (and one
// category) at one revision of it and one project folder.
struct FileIndex {
  const ProjectTree* tree = nullptr;
  const TreeNode* category = nullptr;
  std::uint64_t revision = 0;
  std::string folder;
  std::unordered_map<std::string, TreeNode*> nodes;
};

struct HarvestResult {
  int added = 0;
  int refreshed = 0;  // objects already in the project, their descriptors renewed
  int removed = 0;    // objects already in the project whose files may no longer join
  // Object files the project file could not store; they were not added.
  std::vector<std::string> refused;
  std::string listPath;
  // Everything the list names that did not join, and a list that could not
  // be read or names no object.
  std::vector<HarvestWarning> warnings;
  // Objects of the run are missing from the project: an object was left out
  // or the list could not be read. A build that needs every object fails.
  bool incomplete = false;
};

// Adds the object files that the object list beside logPath names, once
// each, under "Binary files" with their code configurations. An object name
// is a plain file name; its ".BIN" file must be, symlinks followed, a
// regular file inside the list's folder (or below it) that can be read.
// Every other object is left out with a warning, as are a missing list, a
// folder in its place, and a list that names no object. An object whose
// file is already a node keeps its node; its descriptor takes the file's new
// length and the listed configuration. One pass: linear in the number of
// objects and nodes. Throws VornelError "Cannot open file "%s". %s" when the
// list exists but cannot be read (a FIFO or device included: it may be
// readable later); nothing is added then.
// madeFrom: for the list of an ASSM source a build made, the source it was
// made from; the objects that join are marked with it. index, when given,
// keeps the binary objects by path from one harvest to the next while the
// tree changes only by them.
HarvestResult HarvestObjectList(Workspace& workspace, const std::string& logPath, const std::string& madeFrom = {},
                                FileIndex* index = nullptr);

// The binary objects that stand where a harvest puts them: a ".BIN" file in
// the folder of an ASSM source's object list, whether or not the list can be
// read now. The process file takes them only from inside that folder, so a
// link swapped in after the harvest cannot bring in another file.
HarvestedObjects HarvestedObjectsOf(const Workspace& workspace);

// The objects the image leaves out while their source is excluded from the
// build: the harvested objects (by the rule above) of a folder whose every
// ASSM source is excluded, and what a build made from an excluded C source.
// An object of a folder that an included ASSM source shares stays.
ExcludedObjects ExcludedObjectsOf(const Workspace& workspace);

// "Create process file" of the project, with its harvested objects checked
// and the objects of excluded sources left out.
ProcessFileResult CreateProjectProcessFile(Workspace& workspace, MissingObjects missing);

}  // namespace vornel
