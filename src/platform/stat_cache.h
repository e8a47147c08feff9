#pragma once

#include <functional>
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
// start), never a window that stays open, unless what watches the disk for
// it forgets each path that changed (Forget).
class StatCache {
 public:
  const PathState& Of(std::string_view path);
  // What Of() gives for each of paths, in their order: those not looked at
  // yet are looked at together (LookAtPaths) and kept.
  std::vector<PathState> LookAtAll(const std::vector<std::string>& paths);

  // For a cache kept longer, by one that learns of every change (a folder
  // watch): a path that changed is looked at again on its next Of().
  void Forget(std::string_view path);
  void ForgetIf(const std::function<bool(const std::string& path)>& stale);
  void Clear() { m_states.clear(); }
  std::size_t Size() const { return m_states.size(); }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, PathState, Hash, std::equal_to<>> m_states;
};

// One look at each of paths, in their order, on a few threads when they are
// many (thousands of files cost milliseconds each thousand one by one).
std::vector<PathState> LookAtPaths(const std::vector<const std::string*>& paths);
std::vector<PathState> LookAtPaths(const std::vector<std::string>& paths);

}  // namespace vornel
