#include "platform/file_copy.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <unistd.h>

#include "platform/files.h"

namespace vornel {

namespace {

ssize_t RealKernelCopy(int inFd, int outFd, std::size_t count) {
#ifdef _WIN32
  // No copy in the kernel between two descriptors: the buffer does it.
  (void)inFd, (void)outFd, (void)count;
  errno = ENOSYS;
  return -1;
#else
  return ::copy_file_range(inFd, nullptr, outFd, nullptr, count, 0);
#endif
}

KernelCopyFunction g_kernelCopy = &RealKernelCopy;

// The largest piece asked of the kernel at once: copy_file_range takes a
// size_t but the kernel caps one call near 2 GiB anyway.
constexpr std::uint64_t kMaxKernelPiece = std::uint64_t{1} << 30;
constexpr std::size_t kBufferSize = std::size_t{256} << 10;

// The read and write path, for whatever the kernel copy left.
void CopyThroughBuffer(int inFd, int outFd, std::uint64_t count, CopyResult& result) {
  const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(count - result.copied, kBufferSize));
  if (size == 0) return;
  const std::unique_ptr<char[]> buffer(new char[size]);
  while (result.copied < count) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(count - result.copied, size));
    const std::ptrdiff_t n = ReadSome(inFd, buffer.get(), want);
    if (n < 0) {
      result.error = errno;
      result.inputFailed = true;
      return;
    }
    if (n == 0) return;  // the input ended early
    result.error = WriteAll(outFd, buffer.get(), static_cast<std::size_t>(n));
    if (result.error != 0) return;
    result.copied += static_cast<std::uint64_t>(n);
  }
}

}  // namespace

CopyResult CopyFileBytes(int inFd, int outFd, std::uint64_t count) {
  CopyResult result;
  while (result.copied < count) {
    const auto piece = static_cast<std::size_t>(std::min(count - result.copied, kMaxKernelPiece));
    const ssize_t n = g_kernelCopy(inFd, outFd, piece);
    if (n < 0 && errno == EINTR) continue;
    // Any refusal (EXDEV, EINVAL, ENOSYS, EOPNOTSUPP, a pipe, an O_APPEND
    // output) and any other error go to the buffered path: it either copies
    // or fails with an error that says which side failed. A zero is no proof
    // of the end either: some file systems (/proc, /sys) give nothing to the
    // kernel copy that read would give.
    if (n <= 0) break;
    result.copied += static_cast<std::uint64_t>(n);
  }
  CopyThroughBuffer(inFd, outFd, count, result);
  return result;
}

KernelCopyFunction SetKernelCopyForTesting(KernelCopyFunction fn) {
  const KernelCopyFunction previous = g_kernelCopy;
  g_kernelCopy = fn ? fn : &RealKernelCopy;
  return previous;
}

}  // namespace vornel
