#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vornel {

class Workspace;

// What putting a build's generated items in order did.
struct GeneratedItemsResult {
  // The items whose source left the project, as their nodes named them.
  std::vector<std::string> removed;
  bool reordered = false;
};

// After a build: the LLVM files, ASSM sources and objects a build made leave
// the project when the C source they were made from is no longer in it, and
// the others stand, in each category, after the items the user added, in the
// order of the C sources they were made from (the order the runs ended in does
// not count). Moving objects keeps the export entries and the entry point
// selector on their objects. sources: the project's C sources as their nodes
// name them, in tree order. When every item already stands so, nothing is
// touched and the project is not marked modified.
GeneratedItemsResult OrderGeneratedItems(Workspace& workspace, const std::vector<std::string_view>& sources);

}  // namespace vornel
