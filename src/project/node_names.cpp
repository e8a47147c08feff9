#include "project/node_names.h"

#include "platform/paths.h"

namespace vornel {

FileNodeName NameOfFileNode(const std::string& projectDir, const std::string& path) {
  // A stored path may be relative: it is taken from the project folder.
  const std::string absolute = ResolvePath(projectDir, path);
  if (!projectDir.empty() && absolute.size() > projectDir.size() && absolute.starts_with(projectDir)) {
    return {absolute.substr(projectDir.size()), {}};
  }
  std::string folder = ExtractFilePath(absolute);
  if (folder.size() > 1 && IsPathDelimiter(folder.back())) folder.pop_back();
  return {ExtractFileName(absolute), folder};
}

}  // namespace vornel
