#include "platform/atomic_file.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/paths.h"

namespace vornel {

namespace {

// Named temporary files of this process, for the signal handler. Fixed-size
// and lock-free, since a handler may neither allocate nor lock.
struct TempSlot {
  enum State : int { kFree, kFilling, kActive };
  std::atomic<int> state{kFree};
  std::array<char, PATH_MAX> path{};
};
std::array<TempSlot, 16> g_tempSlots;

int RegisterTemp(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (std::size_t i = 0; i < g_tempSlots.size(); ++i) {
    TempSlot& slot = g_tempSlots[i];
    int expected = TempSlot::kFree;
    if (!slot.state.compare_exchange_strong(expected, TempSlot::kFilling)) continue;
    std::memcpy(slot.path.data(), path.c_str(), path.size() + 1);
    slot.state.store(TempSlot::kActive);
    return static_cast<int>(i);
  }
  return -1;  // more files open at once than slots: only a signal would miss it
}

void UnregisterTemp(int index) {
  if (index >= 0) g_tempSlots[static_cast<std::size_t>(index)].state.store(TempSlot::kFree);
}

extern "C" void RemoveTempsAndReraise(int signal) {
  const int savedErrno = errno;
  for (TempSlot& slot : g_tempSlots) {
    if (slot.state.load() == TempSlot::kActive) ::unlink(slot.path.data());
  }
  errno = savedErrno;
  // The handler was reset on entry, so this ends the process as the signal would have.
  ::raise(signal);
}

std::string FolderOf(const std::string& path) {
  const std::string folder = ExtractFilePath(path);
  return folder.empty() ? std::string(".") : folder;
}

// The file a path names once every symlink on its last component is followed
// (the folders resolve themselves). A dangling link gives the path it points to.
int FollowSymlinks(const std::string& path, std::string& resolved) {
  resolved = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(resolved.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISLNK(st.st_mode)) return 0;
    std::string link(PATH_MAX, '\0');
    const ssize_t n = ::readlink(resolved.c_str(), link.data(), link.size());
    if (n < 0) return errno;
    if (static_cast<std::size_t>(n) >= link.size()) return ENAMETOOLONG;
    link.resize(static_cast<std::size_t>(n));
    resolved = link.front() == kPathDelim ? link : ExtractFilePath(resolved) + link;
  }
  return ELOOP;
}

std::string RandomSuffix() {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::string suffix(6, ' ');
  for (char& c : suffix) c = kChars[random() % (sizeof kChars - 1)];
  return suffix;
}

// A hidden name beside the target, so the rename stays within one file system.
std::string TempNamePrefix(const std::string& destination) {
  return ExtractFilePath(destination) + "." + ExtractFileName(destination) + ".";
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Durability of the rename itself. A folder that cannot be synced (some file
// systems refuse) does not undo a replacement that has already happened.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

}  // namespace

void RemoveTemporaryFilesOnSignals() {
  struct sigaction action {};
  action.sa_handler = RemoveTempsAndReraise;
  sigemptyset(&action.sa_mask);
  action.sa_flags = static_cast<int>(SA_RESETHAND);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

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
  if (const int error = FollowSymlinks(m_target, m_destination)) return Fail(error);

  struct stat st {};
  const bool exists = ::stat(m_destination.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return Fail(errno);
  if (exists) {
    if (S_ISDIR(st.st_mode)) return Fail(EISDIR);
    // A rename would put a regular file where a device, FIFO or socket was:
    // through a link, as root, that replaces the machine's own /dev/null.
    if (!S_ISREG(st.st_mode)) return Fail(std::string(kNotRegularFile));
    // The folder's permission would let the rename through; the file's must be asked.
    if (::faccessat(AT_FDCWD, m_destination.c_str(), W_OK, AT_EACCESS) != 0) return Fail(errno);
  }

  if (!m_namedOnly)
    m_fd = ::open(FolderOf(m_destination).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  // A file system that refuses unnamed files gets a named one; where the
  // folder itself is the problem, that attempt names the reason.
  if (m_fd < 0 && !OpenNamed(m_destination)) return false;

  if (exists) {
    // Where permitted: root keeps another user's file theirs; a user can often keep the group.
    if ((st.st_uid != ::geteuid() || st.st_gid != ::getegid()) && ::fchown(m_fd, st.st_uid, st.st_gid) != 0)
      (void)::fchown(m_fd, static_cast<uid_t>(-1), st.st_gid);
  }
  // After the owner, whose change clears the set-id bits.
  if (::fchmod(m_fd, exists ? st.st_mode & 07777 : NewFileMode()) != 0) return Fail(errno);
  return true;
}

bool AtomicFile::OpenNamed(const std::string& destination) {
  std::string pattern = TempNamePrefix(destination) + "XXXXXX";
  m_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (m_fd < 0) return Fail(errno);
  m_tempPath = pattern;
  m_tempSlot = RegisterTemp(m_tempPath);
  return true;
}

bool AtomicFile::LinkUnnamed() {
  const std::string procPath = "/proc/self/fd/" + std::to_string(m_fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = TempNamePrefix(m_destination) + RandomSuffix();
    int result = ::linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
    // Without /proc mounted; this way needs a capability most users lack.
    if (result != 0 && errno == ENOENT && ::access("/proc/self/fd", F_OK) != 0)
      result = ::linkat(m_fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
    if (result == 0) {
      m_tempPath = name;
      m_tempSlot = RegisterTemp(m_tempPath);
      return true;
    }
    if (errno != EEXIST) return Fail(errno);
  }
  return Fail(EEXIST);
}

bool AtomicFile::Write(const void* data, std::size_t size) {
  if (m_fd < 0) return false;
  // A test's failure point cuts the write there, as a full disk would.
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
  if (m_sync && ::fsync(m_fd) != 0) return Fail(errno);
  if (m_tempPath.empty() && !LinkUnnamed()) return false;
  const int fd = m_fd;
  m_fd = -1;
  if (::close(fd) != 0) return Fail(errno);
  if (m_stopBeforeRename) {
    ForgetTempPath();  // left behind, as a crash would leave it
    m_error = "stopped before the rename";
    return false;
  }
  if (::rename(m_tempPath.c_str(), m_destination.c_str()) != 0) return Fail(errno);
  ForgetTempPath();
  if (m_sync) SyncFolder(FolderOf(m_destination));
  return true;
}

void AtomicFile::ForgetTempPath() {
  UnregisterTemp(m_tempSlot);
  m_tempSlot = -1;
  m_tempPath.clear();
}

void AtomicFile::Discard() {
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
  if (!m_tempPath.empty()) {
    ::unlink(m_tempPath.c_str());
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
