#include "platform/atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <random>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/windows_support.h"

namespace vornel {

namespace {

std::string RandomSuffix() {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::string suffix(6, ' ');
  for (char& c : suffix) c = kChars[random() % (sizeof kChars - 1)];
  return suffix;
}

// A hidden name beside the target, so the rename stays on one volume.
std::string TempNamePrefix(const std::string& destination) {
  return ExtractFilePath(destination) + "." + ExtractFileName(destination) + ".";
}

// Marks the open file to be deleted when its last handle closes, or takes
// the mark back. While marked, a process that is killed leaves nothing.
bool MarkForDeletion(HANDLE handle, bool remove) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = remove ? TRUE : FALSE;
  return ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

// Another program (a virus scanner, an indexer) may hold the target open
// for a moment without letting it be replaced.
bool ReplaceWithRetries(const std::wstring& from, const std::wstring& to, DWORD flags) {
  for (int attempt = 0;; ++attempt) {
    if (::MoveFileExW(from.c_str(), to.c_str(), flags)) return true;
    const DWORD error = ::GetLastError();
    if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || attempt == 20) {
      ::SetLastError(error);
      return false;
    }
    ::Sleep(25);
  }
}

}  // namespace

// The temporary file is marked for deletion until its commit, so Ctrl+C or a
// kill leaves nothing behind; no handler is needed.
void RemoveTemporaryFilesOnSignals() {}

AtomicFile::AtomicFile(std::string target) : m_target(std::move(target)) {}

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Fail(int error) { return Fail(std::string(std::strerror(error))); }

bool AtomicFile::Fail(std::string reason) {
  m_error = std::move(reason);
  Discard();
  return false;
}

bool AtomicFile::Open() {
  Discard();
  m_written = 0;
  m_error.clear();
  m_destination = m_target;
  const std::wstring target = win::Widen(m_target);
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (!exists) {
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) return Fail(win::SetErrnoFrom(error));
  }
  if (exists && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    // A link is followed and its file replaced, as on Linux; a dangling one
    // is left for the rename to replace.
    if (const std::optional<std::string> real = RealPath(m_target)) m_destination = *real;
  }
  if (exists) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return Fail(EISDIR);
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return Fail(EACCES);
    // Whether the user may write it, and whether it is a file at all (NUL, CON).
    const HANDLE probe = win::OpenExisting(m_destination, GENERIC_WRITE);
    if (probe == INVALID_HANDLE_VALUE) {
      const DWORD error = ::GetLastError();
      if (error != ERROR_FILE_NOT_FOUND) return Fail(win::SetErrnoFrom(error));
    } else {
      const bool disk = ::GetFileType(probe) == FILE_TYPE_DISK;
      ::CloseHandle(probe);
      if (!disk) return Fail(std::string(kNotRegularFile));
    }
  }
  return OpenNamed(m_destination);
}

bool AtomicFile::OpenNamed(const std::string& destination) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = TempNamePrefix(destination) + RandomSuffix();
    const HANDLE handle =
        ::CreateFileW(win::Widen(name).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      return Fail(win::SetErrnoFrom(error));
    }
    // Where the file system cannot mark it, Discard removes it by name.
    (void)MarkForDeletion(handle, true);
    m_fd = win::AdoptHandle(handle, _O_RDWR);
    if (m_fd < 0) return Fail(errno);
    m_tempPath = name;
    return true;
  }
  return Fail(EEXIST);
}

bool AtomicFile::LinkUnnamed() { return true; }

bool AtomicFile::Write(const void* data, std::size_t size) {
  if (m_fd < 0) return false;
  const std::uint64_t room = m_failAfter - std::min(m_written, m_failAfter);
  const auto allowed = static_cast<std::size_t>(std::min<std::uint64_t>(size, room));
  if (const int error = WriteAll(m_fd, data, allowed); error != 0) return Fail(error);
  m_written += allowed;
  if (allowed < size) return Fail(ENOSPC);
  return true;
}

CopyResult AtomicFile::CopyFrom(int inFd, std::uint64_t count) {
  CopyResult result;
  if (m_fd < 0) {
    result.error = EBADF;
    return result;
  }
  const std::uint64_t room = m_failAfter - std::min(m_written, m_failAfter);
  result = CopyFileBytes(inFd, m_fd, std::min(count, room));
  m_written += result.copied;
  if (result.error == 0 && result.copied == room && room < count) result.error = ENOSPC;
  if (result.error != 0 && !result.inputFailed) Fail(result.error);
  return result;
}

bool AtomicFile::Commit() {
  if (m_fd < 0) return false;
  const HANDLE handle = win::HandleOf(m_fd);
  if (m_sync && !::FlushFileBuffers(handle)) return Fail(win::LastErrno());
  // Kept from here on; a kill before the rename leaves this hidden file.
  if (!MarkForDeletion(handle, false) && ::GetLastError() != ERROR_INVALID_PARAMETER) return Fail(win::LastErrno());
  const int fd = m_fd;
  m_fd = -1;
  if (::_close(fd) != 0) return Fail(errno);
  if (m_stopBeforeRename) {
    m_tempPath.clear();  // left behind, as a crash would leave it
    m_error = "stopped before the rename";
    return false;
  }
  const DWORD flags = MOVEFILE_REPLACE_EXISTING | (m_sync ? MOVEFILE_WRITE_THROUGH : 0);
  if (!ReplaceWithRetries(win::Widen(m_tempPath), win::Widen(m_destination), flags)) return Fail(win::LastErrno());
  m_tempPath.clear();
  return true;
}

void AtomicFile::ForgetTempPath() { m_tempPath.clear(); }

void AtomicFile::Discard() {
  if (m_fd >= 0) {
    ::_close(m_fd);
    m_fd = -1;
  }
  if (!m_tempPath.empty()) {
    // Usually gone with its handle already.
    ::DeleteFileW(win::Widen(m_tempPath).c_str());
    ForgetTempPath();
  }
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
  AtomicFile file(path);
  const bool ok = file.Open() && file.Write(bytes) && file.Commit();
  if (!ok && error) *error = file.Error();
  return ok;
}

}  // namespace vornel
