/*
 * Maps CheckFileInside's verdict on an object file to either the opened file with its size or a
 * refusal with a reason. Missing files, dangling links and unreadable files are refusals with
 * refused left false. A file outside the folder, a folder, or a file that is not regular sets
 * refused to true.
 */
#include "formats/object_file.h"

#include <cstring>

#include "platform/atomic_file.h"
#include "platform/paths.h"

namespace vornel {

std::variant<OpenedFile, ObjectFileRefusal> OpenObjectFile(const std::string& path, const std::string& realFolder) {
  // Without a folder of its own, any place will do (on Windows no one root holds every path).
  FileCheck check = CheckFileInside(path, realFolder);
  switch (check.kind) {
    case FileCheck::Kind::kRegular:
      return OpenedFile{std::move(check.fd), check.size};
    case FileCheck::Kind::kMissing:
      return ObjectFileRefusal{"missing"};
    case FileCheck::Kind::kDanglingLink:
      return ObjectFileRefusal{"missing (a link to " + check.target + ")"};
    case FileCheck::Kind::kOutside:
      return ObjectFileRefusal{
          std::string(kOutsideListFolder) + (check.link ? " (a link to " + check.target + ")" : std::string()), true};
    case FileCheck::Kind::kFolder:
      return ObjectFileRefusal{"a folder", true};
    case FileCheck::Kind::kNotRegular:
      return ObjectFileRefusal{std::string(kNotRegularFile), true};
    case FileCheck::Kind::kUnreadable:
      break;
  }
  // Only kUnreadable reaches this line, and its reason carries the strerror text of check.error.
  return ObjectFileRefusal{std::string("cannot be read: ") + std::strerror(check.error)};
}

}  // namespace vornel
