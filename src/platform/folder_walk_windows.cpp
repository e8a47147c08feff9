/*
 * Lists every regular file below a folder on Windows with the Find functions. Each folder's
 * entries are read and its find handle closed before its subfolders are walked, so one find handle
 * is open at a time. A reparse point to a folder is skipped; one to a file is opened through to
 * its target and kept when that is a regular disk file.
 */
#include "platform/folder_walk.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/windows_support.h"
#include "text/error.h"

namespace vornel {

namespace {

// A link to a file counts as the file, as on Linux.
bool IsRegularTarget(const std::string& path) {
  // A link whose target cannot be opened is left out.
  const HANDLE file = win::OpenExisting(path, 0);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION data{};
  const bool regular = ::GetFileType(file) == FILE_TYPE_DISK && ::GetFileInformationByHandle(file, &data) &&
                       (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  ::CloseHandle(file);
  return regular;
}

std::string Joined(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + '/' + name;
}

// Lists one folder; relative is its path from the walk's start with '/'.
// A reparse point (a link or a junction) to a folder is not followed.
bool Walk(const std::string& path, const std::string& relative, FolderListing& listing) {
  WIN32_FIND_DATAW entry{};
  // FindExInfoBasic leaves out short names, and the large fetch reads entries in bigger batches.
  const HANDLE find = ::FindFirstFileExW(win::Widen(path + "\\*").c_str(), FindExInfoBasic, &entry,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) {
    // Problems name the native path built from the start, such as "C:\proj\lib", not the relative
    // one.
    listing.problems.push_back(path + ": " + std::strerror(win::LastErrno()));
    return false;
  }
  std::vector<std::string> folders;
  do {
    const std::string name = win::Narrow(entry.cFileName);
    if (name == "." || name == "..") continue;
    const bool folder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const bool link = (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (folder) {
      if (!link) folders.push_back(name);
    } else if (!link || IsRegularTarget(path + "\\" + name)) {
      listing.files.push_back(Joined(relative, name));
    }
  } while (::FindNextFileW(find, &entry));
  ::FindClose(find);
  // Subfolders are walked after FindClose; each call records its own problems, so its result is
  // not needed here.
  for (const std::string& name : folders) Walk(path + "\\" + name, Joined(relative, name), listing);
  return true;
}

}  // namespace

FolderListing FilesBelow(const std::string& folder) {
  std::string start = folder;
  while (start.size() > 3 && (start.back() == '\\' || start.back() == '/')) start.pop_back();
  const DWORD attributes = ::GetFileAttributesW(win::Widen(start).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    const int error = attributes == INVALID_FILE_ATTRIBUTES ? win::LastErrno() : ENOTDIR;
    throw VornelError(FormatMessage("Cannot read the folder \"%s\": %s", {folder, std::strerror(error)}));
  }
  FolderListing listing;
  Walk(start, {}, listing);
  std::sort(listing.files.begin(), listing.files.end());
  return listing;
}

}  // namespace vornel
