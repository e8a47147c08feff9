#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "project/project_tree.h"

namespace vornel {

// The extensions the add dialogs' filters show for a category: "c" for
// C-sources, "llvm" for LLVM files, "asm" and "s" for ASSM sources, "BIN" and
// "bin" for binary objects; none for the other categories.
const std::vector<std::string_view>& ExtensionsOf(NodeKind categoryKind);

// The category whose files have path's extension, as for dropped files
// (DropCategoryOf: any letter case, .assm too); none for any other file (a
// header, a text).
std::optional<NodeKind> CategoryOfFile(std::string_view path);

// What a category's files are called in a message: "C source", "ASSM source",
// "binary object"; in the plural with an "s".
std::string FileKindName(NodeKind categoryKind);

// The category a command-line kind names: "c", "llvm", "asm", "bin"; none otherwise.
std::optional<NodeKind> CategoryOfKindName(std::string_view name);

// The files below a folder, by the category each goes to.
struct KindListing {
  // Whole paths, in the order of the folder walk (sorted by their bytes).
  std::map<NodeKind, std::vector<std::string>> files;
  std::size_t otherKind = 0;           // files left out: of no kind, or not of the kind asked for
  std::vector<std::string> problems;   // folders below that could not be read
};
// Every file below folder, recursively, of the category kind when given, else
// of any category. A pattern keeps only the files it matches (GlobMatch): the
// file's name, or with a "/" in it the path below folder. Throws VornelError
// when folder cannot be read.
KindListing FilesOfKindBelow(const std::string& folder, std::optional<NodeKind> kind, std::string_view pattern = {});

}  // namespace vornel
