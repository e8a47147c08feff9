#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vornel {

// Watches folders, one watch each, for what happens to the files they hold:
// made, deleted, renamed, written, touched. One watch per folder, not per
// file: the system's watches per user are limited, and a project of
// thousands of files lives in a few hundred folders. The events wait on
// Descriptor() (readable when there are some) until TakeChanges() reads them.
// Where the system has no such watch, Valid() is false and nothing is watched.
class FolderWatch {
 public:
  FolderWatch();
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  bool Valid() const { return m_fd >= 0; }
  int Descriptor() const { return m_fd; }

  // Watches exactly these folders (each named with or without a trailing
  // separator): new ones are added, the others let go. Returns the folders
  // that could not be watched (gone, or no watch left), with the reason.
  std::vector<std::pair<std::string, std::string>> WatchFolders(const std::vector<std::string>& folders);
  std::size_t FolderCount() const { return m_folders.size(); }
  // Whether the folder (with its trailing separator) is watched now.
  bool Watches(const std::string& folder) const { return m_folders.contains(folder); }
  // Whether the folder is watched and every change to it is reported: not so
  // on a network or FUSE file system, where another machine or process may
  // change it unseen (the watch then serves the marks, never a build).
  bool SeesEveryChange(const std::string& folder) const {
    const auto it = m_folders.find(folder);
    return it != m_folders.end() && m_complete.contains(it->second);
  }

  struct Changes {
    // The paths of the files that changed (folder + name), each once, in the order first met.
    std::vector<std::string> paths;
    // Watched folders that were deleted or moved away: what they held may have changed.
    std::vector<std::string> foldersGone;
    // The system dropped events: anything may have changed.
    bool overflow = false;
    bool Empty() const { return paths.empty() && foldersGone.empty() && !overflow; }
  };
  // Reads every event waiting, without blocking.
  Changes TakeChanges();

 private:
  int m_fd = -1;
  std::unordered_map<int, std::string> m_byWatch;    // watch -> folder with its separator
  std::unordered_map<std::string, int> m_folders;    // folder with its separator -> watch
  std::unordered_set<int> m_complete;                // watches that see every change (SeesEveryChange)
};

}  // namespace vornel
