#pragma once

#include <string>

namespace vornel {

// What a file node shows instead of its whole path: inside the project folder
// the path relative to it; elsewhere the file name, with its folder beside it
// to be shown apart (in grey). The node's text stays the path.
struct FileNodeName {
  std::string name;
  std::string folder;  // empty for a file inside the project folder
};
FileNodeName NameOfFileNode(const std::string& projectDir, const std::string& path);

}  // namespace vornel
