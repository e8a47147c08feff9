#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/file_stamp.h"

namespace vornel {

// What one look at a path found.
struct PathState {
  bool present = false;  // there, and not a folder
  FileStamp stamp;       // a regular file's; !stamp.exists for anything else
};

// Looks at each path once. A command's run meets one file several times: the
// project's load marks a source missing or not, the build's plan compares its
// time, and many sources name one header. A file that changes after its first
// look is not looked at again, so a cache serves one short run (one build's
// start), never a window that stays open.
class StatCache {
 public:
  const PathState& Of(std::string_view path);
  // Looks at each of paths not looked at yet, on a few threads when they are
  // many (thousands of files cost milliseconds each thousand one by one), so
  // that Of() then finds them.
  void LookAtAll(const std::vector<std::string>& paths);

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, PathState, Hash, std::equal_to<>> m_states;
};

}  // namespace vornel
