/*
 * Looks at each path on disk once and keeps what it found. StatCache holds a map from path to
 * PathState, filled on demand by Of() or in bulk by LookAtAll(), which passes only the paths it
 * has not seen yet to LookAtPaths(). LookAtPaths() looks on the calling thread alone below 4096
 * paths; above that it uses up to four threads that take blocks of indices from a shared counter,
 * each writing only its own slots of the result. Forget() and ForgetIf() drop entries so that the
 * next Of() looks again.
 */
#include "platform/stat_cache.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

namespace vornel {

namespace {

// StampOf fills present through its reference argument and returns the stamp.
PathState Look(const std::string& path) {
  PathState state;
  state.stamp = StampOf(path, state.present);
  return state;
}

}  // namespace

const PathState& StatCache::Of(std::string_view path) {
  // The transparent Hash with equal_to<> lets a string_view look up without building a string; a
  // key string is made only on a miss.
  if (const auto it = m_states.find(path); it != m_states.end()) return it->second;
  std::string key(path);
  PathState state = Look(key);
  // The reference stays valid when the map rehashes and lasts until Forget, ForgetIf or Clear
  // erases the entry.
  return m_states.emplace(std::move(key), state).first->second;
}

void StatCache::Forget(std::string_view path) {
  if (const auto it = m_states.find(path); it != m_states.end()) m_states.erase(it);
}

void StatCache::ForgetIf(const std::function<bool(const std::string& path)>& stale) {
  std::erase_if(m_states, [&](const auto& entry) { return stale(entry.first); });
}

std::vector<PathState> LookAtPaths(const std::vector<const std::string*>& paths) {
  std::vector<PathState> states(paths.size());
  // Below a few thousand, starting threads costs more than it saves.
  constexpr std::size_t kPerThread = 2048;
  constexpr std::size_t kMaxThreads = 4;
  // For example, 3000 paths give 1 thread and run one by one, 5000 give 2, and 10000 or more give
  // the cap of 4.
  const std::size_t threads = std::min(kMaxThreads, paths.size() / kPerThread);
  if (threads < 2) {
    for (std::size_t i = 0; i < paths.size(); ++i) states[i] = Look(*paths[i]);
    return states;
  }
  // Blocks of paths handed out in turn, so a slow folder holds up one thread only.
  constexpr std::size_t kBlock = 256;
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    // fetch_add returns the block's start; the counter may run past the end, and each thread stops
    // at its first start beyond the last path.
    for (std::size_t first; (first = next.fetch_add(kBlock)) < paths.size();) {
      const std::size_t last = std::min(paths.size(), first + kBlock);
      for (std::size_t i = first; i < last; ++i) states[i] = Look(*paths[i]);
    }
  };
  std::vector<std::jthread> pool;
  // The calling thread is the first worker, so only threads - 1 are started.
  pool.reserve(threads - 1);
  try {
    for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(work);
  } catch (const std::system_error&) {
    // No more threads to be had: those started and this one do it all.
  }
  // The jthreads in pool join as it goes out of scope, so every block is done before the caller
  // reads states.
  work();
  return states;
}

std::vector<PathState> LookAtPaths(const std::vector<std::string>& paths) {
  std::vector<const std::string*> each;
  each.reserve(paths.size());
  for (const std::string& path : paths) each.push_back(&path);
  return LookAtPaths(each);
}

std::vector<PathState> StatCache::LookAtAll(const std::vector<std::string>& paths) {
  std::vector<const std::string*> unseen;
  for (const std::string& path : paths) {
    // A path listed twice is pushed twice, and the second emplace below leaves the first entry in
    // place.
    if (!m_states.contains(std::string_view(path))) unseen.push_back(&path);
  }
  const std::vector<PathState> looked = LookAtPaths(unseen);
  m_states.reserve(m_states.size() + unseen.size());
  for (std::size_t i = 0; i < unseen.size(); ++i) m_states.emplace(*unseen[i], looked[i]);
  std::vector<PathState> states;
  states.reserve(paths.size());
  // find always hits here: each path was either in the map already or was just added.
  for (const std::string& path : paths) states.push_back(m_states.find(std::string_view(path))->second);
  return states;
}

}  // namespace vornel
