#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vornel {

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

struct HarvestResult {
  int added = 0;
  int refreshed = 0;  // objects already in the project, their descriptors renewed
  // Object files the project file could not store; they were not added.
  std::vector<std::string> refused;
};

// Adds the object files that the object list beside logPath names, once
// each, under "Binary files" with their code configurations. An object whose
// file is already a node keeps its node; its descriptor takes the file's new
// length and the listed configuration. One pass: linear in the number of
// objects and nodes. A missing list
// adds nothing. Throws VornelError "Cannot open file "%s". %s" when the list
// exists but cannot be read; nothing is added then.
HarvestResult HarvestObjectList(Workspace& workspace, const std::string& logPath);

}  // namespace vornel
