#include "platform/stat_cache.h"

#include <sys/stat.h>

namespace vornel {

namespace {

PathState Look(const std::string& path) {
  struct stat st {};
  PathState state;
  if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return state;
  state.present = true;
  state.stamp = StampOf(st);
  return state;
}

}  // namespace

const PathState& StatCache::Of(std::string_view path) {
  if (const auto it = m_states.find(path); it != m_states.end()) return it->second;
  std::string key(path);
  PathState state = Look(key);
  return m_states.emplace(std::move(key), state).first->second;
}

}  // namespace vornel
