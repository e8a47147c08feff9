#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_copy.h"

namespace vornel {

// Writes a file under a temporary name in the target's folder and renames it
// over the target on Commit(). Until then the target is untouched; without a
// commit the temporary file is removed. Every step is checked.
class AtomicFile {
 public:
  explicit AtomicFile(std::string target);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Creates the temporary file; false (see Error()) when that fails.
  [[nodiscard]] bool Open();
  [[nodiscard]] bool Write(const void* data, std::size_t size);
  [[nodiscard]] bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }
  // Appends up to count bytes of inFd from its offset, copied in the kernel
  // where it can be (CopyFileBytes). A failure in writing also sets Error()
  // and drops the temporary file; a failure in reading is the caller's to name.
  [[nodiscard]] CopyResult CopyFrom(int inFd, std::uint64_t count);
  // Flushes, closes and renames over the target.
  [[nodiscard]] bool Commit();
  // Drops the temporary file; the target stays as it was.
  void Discard();

  const std::string& Target() const { return m_target; }
  // The system's reason for the last failure.
  const std::string& Error() const { return m_error; }
  std::uint64_t BytesWritten() const { return m_written; }

  // For tests: writes past this many bytes fail as on a full disk.
  void FailWritesAfter(std::uint64_t bytes) { m_failAfter = bytes; }
  // For tests: the commit stops before the rename, as if the program died there.
  void StopBeforeRename() { m_stopBeforeRename = true; }

 private:
  bool Fail(int error);

  std::string m_target;
  std::string m_tempPath;
  std::string m_error;
  int m_fd = -1;
  std::uint64_t m_written = 0;
  std::uint64_t m_failAfter = UINT64_MAX;
  bool m_stopBeforeRename = false;
};

// Writes bytes to path atomically; false with the reason in error on failure.
[[nodiscard]] bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error = nullptr);

}  // namespace vornel
