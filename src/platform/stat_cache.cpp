#include "platform/stat_cache.h"

namespace vornel {

namespace {

PathState Look(const std::string& path) {
  PathState state;
  state.stamp = StampOf(path, state.present);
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
