#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_copy.h"

namespace vornel {

// The reason an existing target that is neither a regular file nor a folder
// (a device, a FIFO, a socket) is refused.
inline constexpr std::string_view kNotRegularFile = "not a regular file";

// Writes a file beside its target and renames it over the target on Commit().
// Until then the target is untouched. The replacement keeps the target's
// identity: a symlink is followed and its file replaced, a target that is not
// a regular file (after the links) or that the user may not write is refused,
// and the mode (and, where permitted, owner and group)
// carry over. The temporary file has no name until the commit where the file
// system allows it, so a killed process leaves nothing behind; otherwise it is
// a hidden file that Discard() and RemoveTemporaryFilesOnSignals() remove.
// Every step is checked.
class AtomicFile {
 public:
  explicit AtomicFile(std::string target);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Creates the temporary file; false (see Error()) when that fails or the
  // existing target may not be written.
  [[nodiscard]] bool Open();
  [[nodiscard]] bool Write(const void* data, std::size_t size);
  [[nodiscard]] bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }
  // Appends up to count bytes of inFd from its offset, copied in the kernel
  // where it can be (CopyFileBytes). A failure in writing also sets Error()
  // and drops the temporary file; a failure in reading is the caller's to name.
  [[nodiscard]] CopyResult CopyFrom(int inFd, std::uint64_t count);
  // Flushes, names the file, renames it over the target and syncs the folder.
  [[nodiscard]] bool Commit();
  // Drops the temporary file; the target stays as it was.
  void Discard();

  const std::string& Target() const { return m_target; }
  // The system's reason for the last failure.
  const std::string& Error() const { return m_error; }
  std::uint64_t BytesWritten() const { return m_written; }

  // For a file that only saves work (a command stamp): still replaced whole by
  // a rename, but not synced to the disk; a lost one costs a rerun.
  void SkipSync() { m_sync = false; }
  // For tests: writes past this many bytes fail as on a full disk.
  void FailWritesAfter(std::uint64_t bytes) { m_failAfter = bytes; }
  // For tests: the commit stops before the rename, as if the program died there.
  void StopBeforeRename() { m_stopBeforeRename = true; }
  // For tests: a named temporary file, as where the file system refuses an unnamed one.
  void UseNamedTemporary() { m_namedOnly = true; }
  // Whether the open file is still unnamed.
  bool Unnamed() const { return m_fd >= 0 && m_tempPath.empty(); }

 private:
  bool Fail(int error);
  bool Fail(std::string reason);
  bool OpenNamed(const std::string& destination);
  bool LinkUnnamed();
  void ForgetTempPath();

  std::string m_target;
  // The target with its symlinks followed: the file actually replaced.
  std::string m_destination;
  // The temporary file's name once it has one.
  std::string m_tempPath;
  int m_tempSlot = -1;
  std::string m_error;
  int m_fd = -1;
  std::uint64_t m_written = 0;
  std::uint64_t m_failAfter = UINT64_MAX;
  bool m_stopBeforeRename = false;
  bool m_sync = true;
  bool m_namedOnly = false;
};

// Makes SIGINT, SIGTERM and SIGHUP remove the named temporary files of the
// open AtomicFiles before the process ends by the signal as it would have.
// For the command-line tool, which has no other use for these signals.
void RemoveTemporaryFilesOnSignals();

// Writes bytes to path atomically; false with the reason in error on failure.
[[nodiscard]] bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error = nullptr);

}  // namespace vornel
