#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

namespace vornel {

struct CopyResult {
  // Bytes copied. Fewer than asked without an error means the input ended early.
  std::uint64_t copied = 0;
  // The system's error number of a failure, 0 when none.
  int error = 0;
  // Set when the failure was in reading the input rather than writing the output.
  bool inputFailed = false;
};

// Copies up to count bytes from inFd to outFd, each at its current offset
// (both advance), inside the kernel where it can (copy_file_range). Where the
// kernel or a file system refuses, or stops before the end, the rest goes
// through a buffer with read and write, so the result is the same either way.
CopyResult CopyFileBytes(int inFd, int outFd, std::uint64_t count);

// The kernel copy in use: copy_file_range at both current offsets. Tests
// replace it to play a kernel that refuses or copies in short pieces.
using KernelCopyFunction = ssize_t (*)(int inFd, int outFd, std::size_t count);
// Installs fn (nullptr restores the real one) and returns the one it replaced.
KernelCopyFunction SetKernelCopyForTesting(KernelCopyFunction fn);

}  // namespace vornel
