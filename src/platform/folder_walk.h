#pragma once

#include <string>
#include <vector>

namespace vornel {

// What a walk of a folder found.
struct FolderListing {
  // Every regular file below the folder, as a path relative to it with "/",
  // sorted by its bytes, so the same tree gives the same list wherever it is.
  std::vector<std::string> files;
  // The folders below it that could not be read, each with the reason.
  std::vector<std::string> problems;
};

// Walks folder and every folder below it. A link to a file is listed as a
// file; a link to a folder is not followed, so a loop of links cannot make the
// walk endless. Throws VornelError when folder itself cannot be read.
FolderListing FilesBelow(const std::string& folder);

}  // namespace vornel
