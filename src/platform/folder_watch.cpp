#include "platform/folder_watch.h"

#include <cerrno>
#include <cstring>

#if defined(__linux__)
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>
#endif

namespace vornel {

namespace {

std::string WithSeparator(const std::string& folder) {
  return !folder.empty() && folder.back() == '/' ? folder : folder + '/';
}

}  // namespace

#if defined(__linux__)

namespace {

// What changes a file's name, contents or times, and the folder's own end.
constexpr std::uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE |
                                  IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// File systems whose files can change without a local event: network file
// systems (another machine writes) and FUSE (the daemon decides).
bool LocalEventsSeeAll(const std::string& folder) {
  struct statfs fs {};
  if (::statfs(folder.c_str(), &fs) != 0) return false;
  constexpr unsigned long kUnseen[] = {
      0x6969,      // NFS
      0x517B,      // SMB
      0xFE534D42,  // SMB2
      0xFF534D42,  // CIFS
      0x65735546,  // FUSE
      0x73757245,  // Coda
      0x5346414F,  // AFS
      0x00C36400,  // Ceph
      0x01021997,  // 9P
      0x01161970,  // GFS2
      0x7461636F,  // OCFS2
      0x0BD00BD0,  // Lustre
  };
  const auto type = static_cast<unsigned long>(fs.f_type);
  for (const unsigned long unseen : kUnseen) {
    if (type == unseen) return false;
  }
  return true;
}

}  // namespace

FolderWatch::FolderWatch() : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

FolderWatch::~FolderWatch() {
  if (m_fd >= 0) ::close(m_fd);
}

std::vector<std::pair<std::string, std::string>> FolderWatch::WatchFolders(const std::vector<std::string>& folders) {
  std::vector<std::pair<std::string, std::string>> refused;
  if (m_fd < 0) {
    for (const std::string& folder : folders) refused.emplace_back(folder, "no folder watch on this system");
    return refused;
  }
  std::unordered_set<std::string> wanted;
  wanted.reserve(folders.size());
  for (const std::string& folder : folders) wanted.insert(WithSeparator(folder));
  for (auto it = m_folders.begin(); it != m_folders.end();) {
    if (wanted.contains(it->first)) {
      ++it;
      continue;
    }
    (void)::inotify_rm_watch(m_fd, it->second);
    m_byWatch.erase(it->second);
    m_complete.erase(it->second);
    it = m_folders.erase(it);
  }
  for (const std::string& folder : wanted) {
    if (m_folders.contains(folder)) continue;
    const int watch = ::inotify_add_watch(m_fd, folder.c_str(), kEvents);
    if (watch < 0) {
      refused.emplace_back(folder, std::strerror(errno));
      continue;
    }
    // Two names of one folder (a link) share a watch: the later name is kept for it.
    if (const auto old = m_byWatch.find(watch); old != m_byWatch.end()) m_folders.erase(old->second);
    m_byWatch[watch] = folder;
    m_folders[folder] = watch;
    if (LocalEventsSeeAll(folder)) m_complete.insert(watch);
    else m_complete.erase(watch);
  }
  return refused;
}

FolderWatch::Changes FolderWatch::TakeChanges() {
  Changes changes;
  if (m_fd < 0) return changes;
  std::unordered_set<std::string> seen;
  alignas(struct inotify_event) char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
      if (event->mask & IN_Q_OVERFLOW) {
        changes.overflow = true;
        continue;
      }
      const auto folder = m_byWatch.find(event->wd);
      if (folder == m_byWatch.end()) continue;
      if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
        // The watch has ended with its folder; a later WatchFolders takes it up again.
        if (seen.insert(folder->second).second) changes.foldersGone.push_back(folder->second);
        if (event->mask & IN_IGNORED) {
          m_folders.erase(folder->second);
          m_complete.erase(event->wd);
          m_byWatch.erase(folder);
        }
        continue;
      }
      if (event->len == 0) continue;  // the folder's own times: its files did not change
      std::string path = folder->second + event->name;
      if (seen.insert(path).second) changes.paths.push_back(std::move(path));
    }
  }
  return changes;
}

#else

// No folder watch here: Valid() is false, and the window reads the disk again
// on its other occasions (a command, the end of a build).
FolderWatch::FolderWatch() = default;
FolderWatch::~FolderWatch() = default;

std::vector<std::pair<std::string, std::string>> FolderWatch::WatchFolders(const std::vector<std::string>& folders) {
  std::vector<std::pair<std::string, std::string>> refused;
  for (const std::string& folder : folders) refused.emplace_back(WithSeparator(folder), "no folder watch on this system");
  return refused;
}

FolderWatch::Changes FolderWatch::TakeChanges() { return {}; }

#endif

}  // namespace vornel
