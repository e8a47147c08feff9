/*
 * Lists every regular file below a folder on POSIX, depth first: each folder is read through its
 * own open descriptor and its subfolders are opened relative to it. Entries are classed by their
 * own stat without following links, and a link is listed only when its target is a regular file.
 * Unreadable subfolders become problem lines, and the list is sorted once at the end.
 */
#include "platform/folder_walk.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "text/error.h"

namespace vornel {

namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

std::string Joined(const std::string& folder, const char* name) {
  return folder.empty() ? std::string(name) : folder + '/' + name;
}

// Lists the folder open as fd, whose path relative to the walk's start is relative.
void Walk(int fd, const std::string& relative, const std::string& shown, FolderListing& listing) {
  // On success the DIR owns fd and closedir closes it; on failure fd is still ours, so it is
  // closed here, with errno saved first.
  std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd));
  if (!dir) {
    const int error = errno;
    ::close(fd);
    listing.problems.push_back(shown + ": " + std::strerror(error));
    return;
  }
  const int dirFd = ::dirfd(dir.get());
  std::vector<std::string> folders;
  errno = 0;
  while (const dirent* entry = ::readdir(dir.get())) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    struct stat own {};
    // An entry that cannot be stat'ed is left out without a problem line.
    if (::fstatat(dirFd, name, &own, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(own.st_mode)) {
      folders.emplace_back(name);
    } else if (S_ISREG(own.st_mode)) {
      listing.files.push_back(Joined(relative, name));
    } else if (S_ISLNK(own.st_mode)) {
      struct stat target {};
      if (::fstatat(dirFd, name, &target, 0) == 0 && S_ISREG(target.st_mode))
        listing.files.push_back(Joined(relative, name));
    }
  }
  for (const std::string& name : folders) {
    // O_NOFOLLOW refuses a folder swapped for a link since the fstatat above; the parent stays
    // open during the descent, so open descriptors grow with depth.
    const int child = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const std::string childShown = shown + '/' + name;
    if (child < 0) {
      listing.problems.push_back(childShown + ": " + std::strerror(errno));
      continue;
    }
    Walk(child, Joined(relative, name.c_str()), childShown, listing);
  }
}

}  // namespace

FolderListing FilesBelow(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw VornelError(FormatMessage("Cannot read the folder \"%s\": %s", {folder, std::strerror(errno)}));
  FolderListing listing;
  std::string shown = folder;
  while (shown.size() > 1 && shown.back() == '/') shown.pop_back();
  Walk(fd, {}, shown, listing);
  std::sort(listing.files.begin(), listing.files.end());
  return listing;
}

}  // namespace vornel
