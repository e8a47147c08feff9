/*
 * Sorts paths into the project's file categories by their lower-cased extension. DropCategoryOf
 * maps one path to a category kind. SortDroppedFiles applies it to each path and appends the path
 * to the matching list in input order, with unmatched paths going to unknown.
 */
#include "project/dropped_files.h"

#include <algorithm>
#include <cctype>

#include "platform/paths.h"

namespace vornel {

namespace {

std::string LowerExtension(const std::string& path) {
  // Only the file-name part is searched, so a dot in a folder name is never taken for an
  // extension.
  const std::string name = ExtractFileName(path);
  const auto dot = name.rfind('.');
  // A name without a dot has no extension and maps to nkEmpty.
  if (dot == std::string::npos) return {};
  std::string ext = name.substr(dot);
  // Lower-cased so that "MAIN.C" matches ".c"; going through unsigned char keeps tolower defined
  // for bytes above 127.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

}  // namespace

NodeKind DropCategoryOf(const std::string& path) {
  const std::string ext = LowerExtension(path);
  if (ext == ".c") return nkCSources;
  if (ext == ".llvm") return nkLlvmFiles;
  if (ext == ".asm" || ext == ".s" || ext == ".assm") return nkAssmSources;
  if (ext == ".bin") return nkBinaries;
  return nkEmpty;
}

DroppedFiles SortDroppedFiles(const std::vector<std::string>& paths) {
  DroppedFiles files;
  for (const auto& path : paths) {
    switch (DropCategoryOf(path)) {
      case nkCSources: files.cSources.push_back(path); break;
      case nkLlvmFiles: files.llvmFiles.push_back(path); break;
      case nkAssmSources: files.assmSources.push_back(path); break;
      case nkBinaries: files.binaries.push_back(path); break;
      default: files.unknown.push_back(path); break;
    }
  }
  return files;
}

}  // namespace vornel
