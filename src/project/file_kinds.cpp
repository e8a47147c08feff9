/*
 * Maps file categories to extensions and kind names, and lists the files of chosen categories
 * below a folder. CategoryOfFile reuses the drop rule, so FilesOfKindBelow sorts a folder walk the
 * same way dropping the files would. Files of other categories are only counted, and files that
 * miss an optional glob pattern are skipped. The remaining files are collected per category as
 * full paths with native separators.
 */
#include "project/file_kinds.h"

#include <algorithm>

#include "platform/folder_walk.h"
#include "project/dropped_files.h"
#include "platform/paths.h"
#include "text/glob.h"

namespace vornel {

const std::vector<std::string_view>& ExtensionsOf(NodeKind categoryKind) {
  // Both spellings of the binary extension are listed; kNone serves every kind that has no files.
  static const std::vector<std::string_view> kC{"c"}, kLlvm{"llvm"}, kAssm{"asm", "s"}, kBinary{"BIN", "bin"}, kNone;
  switch (categoryKind) {
    case nkLlvmFiles: return kLlvm;
    case nkCSources: return kC;
    case nkAssmSources: return kAssm;
    case nkBinaries: return kBinary;
    default: return kNone;
  }
}

std::optional<NodeKind> CategoryOfFile(std::string_view path) {
  // The rule of dropped files, so a folder adds what dropping its files would.
  const NodeKind kind = DropCategoryOf(std::string(path));
  if (kind == nkEmpty) return std::nullopt;
  return kind;
}

std::string FileKindName(NodeKind categoryKind) {
  switch (categoryKind) {
    case nkCSources: return "C source";
    case nkLlvmFiles: return "LLVM file";
    case nkAssmSources: return "ASSM source";
    case nkBinaries: return "binary object";
    default: return "file";
  }
}

// Only these four lower-case names are recognised; "s", "assm" or "C" yield nullopt.
std::optional<NodeKind> CategoryOfKindName(std::string_view name) {
  if (name == "c") return nkCSources;
  if (name == "llvm") return nkLlvmFiles;
  if (name == "asm") return nkAssmSources;
  if (name == "bin") return nkBinaries;
  return std::nullopt;
}

KindListing FilesOfKindBelow(const std::string& folder, std::optional<NodeKind> kind, std::string_view pattern) {
  const FolderListing listing = FilesBelow(folder);
  KindListing result;
  for (const std::string& problem : listing.problems) result.problems.push_back("cannot read the folder " + problem);
  // Makes sure exactly one delimiter separates the folder from each relative path appended to it.
  const std::string base = IncludeTrailingDelimiter(folder);
  const bool byPath = pattern.find('/') != std::string_view::npos;
  for (const std::string& relative : listing.files) {
    const std::optional<NodeKind> category = CategoryOfFile(relative);
    // A file of no category, or of a category other than the one asked for, counts as otherKind; a
    // file that misses the pattern is not counted.
    if (!category || (kind && *category != *kind)) {
      ++result.otherKind;
      continue;
    }
    if (!pattern.empty()) {
      const std::size_t slash = relative.rfind('/');
      const std::string_view name = byPath || slash == std::string::npos
                                        ? std::string_view(relative)
                                        : std::string_view(relative).substr(slash + 1);
      if (!GlobMatch(pattern, name)) continue;
    }
    // Written with the native separator, as every path the program makes.
    std::string path = base + relative;
    std::replace(path.begin(), path.end(), '/', kPathDelim);
    result.files[*category].push_back(std::move(path));
  }
  return result;
}

}  // namespace vornel
