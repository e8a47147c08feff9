#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "platform/files.h"

namespace vornel {

inline constexpr std::string_view kOutsideListFolder = "outside the object list's folder";

// The one check of an object file before its bytes are taken, shared by the
// harvest and the process file's writer: a regular file (a FIFO or device
// would block the reader) and, when realFolder is given (a resolved folder
// ending with the separator), inside it with its links followed, so that an
// assembler's output or a project from elsewhere cannot carry another file
// into the image through a link. The file comes back open, with its size;
// otherwise why it is left out: "outside the object list's folder (a link to
// T)", "not a regular file", "a folder", "missing", "cannot be read: REASON".
struct ObjectFileRefusal {
  std::string reason;
  // The file is there but can never be taken (outside, a folder, not a
  // regular file), as against missing or unreadable for now.
  bool refused = false;
};
std::variant<OpenedFile, ObjectFileRefusal> OpenObjectFile(const std::string& path, const std::string& realFolder);

// The objects that an object list of the project names, by the file each
// names (a resolved path), with the resolved folder of that list.
using HarvestedObjects = std::unordered_map<std::string, std::string>;

// Objects the image leaves out though they are in the project, by resolved
// path: the objects of a source excluded from the build.
using ExcludedObjects = std::unordered_set<std::string>;

}  // namespace vornel
