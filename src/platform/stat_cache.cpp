#include "platform/stat_cache.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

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

void StatCache::LookAtAll(const std::vector<std::string>& paths) {
  std::vector<const std::string*> unseen;
  unseen.reserve(paths.size());
  for (const std::string& path : paths) {
    if (!m_states.contains(std::string_view(path))) unseen.push_back(&path);
  }
  std::vector<PathState> states(unseen.size());
  // Below a few thousand, starting threads costs more than it saves.
  constexpr std::size_t kPerThread = 2048;
  constexpr std::size_t kMaxThreads = 4;
  const std::size_t threads = std::min(kMaxThreads, unseen.size() / kPerThread);
  if (threads < 2) {
    for (std::size_t i = 0; i < unseen.size(); ++i) states[i] = Look(*unseen[i]);
  } else {
    // Blocks of paths handed out in turn, so a slow folder holds up one thread only.
    constexpr std::size_t kBlock = 256;
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
      for (std::size_t first; (first = next.fetch_add(kBlock)) < unseen.size();) {
        const std::size_t last = std::min(unseen.size(), first + kBlock);
        for (std::size_t i = first; i < last; ++i) states[i] = Look(*unseen[i]);
      }
    };
    std::vector<std::jthread> pool;
    pool.reserve(threads - 1);
    try {
      for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    } catch (const std::system_error&) {
      // No more threads to be had: those started and this one do it all.
    }
    work();
  }
  m_states.reserve(m_states.size() + unseen.size());
  for (std::size_t i = 0; i < unseen.size(); ++i) m_states.emplace(*unseen[i], states[i]);
}

}  // namespace vornel
