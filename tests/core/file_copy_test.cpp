/*
 * Tests CopyFileBytes, which copies a byte count from the current offset of one descriptor to the
 * current offset of another. SetKernelCopyForTesting replaces the kernel copy call with functions
 * that refuse with a chosen errno, copy in small pieces, or copy nothing. Each case must give the
 * same bytes, count and end offsets as the real call. Failures report the errno and whether the
 * input side failed.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "platform/file_copy.h"
#include "platform/files.h"
#include "temp_dir.h"
#include "posix_only.h"

namespace vornel {
namespace {

// Bytes vary with position, so a dropped, repeated or shifted piece changes the result. Size 0
// gives an empty string.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
  return bytes;
}

// Kernels to play, installed for one test at a time.
int g_refusal = 0;
// The hooks are plain functions, so their behaviour is set through these globals, which each case
// resets before copying.
int g_callsBeforeRefusal = 0;
ssize_t RefusingCopy(int inFd, int outFd, std::size_t count) {
  if (g_callsBeforeRefusal-- > 0)
    return ::copy_file_range(inFd, nullptr, outFd, nullptr, std::min<std::size_t>(count, 1000), 0);
  errno = g_refusal;
  return -1;
}
// At most 7 bytes per call, so a 4099-byte copy takes 586 calls.
ssize_t ShortCopy(int inFd, int outFd, std::size_t count) {
  return ::copy_file_range(inFd, nullptr, outFd, nullptr, std::min<std::size_t>(count, 7), 0);
}
// As /proc and /sys files answer a kernel copy.
ssize_t NothingCopy(int, int, std::size_t) { return 0; }

// Installs a hook and puts the previous one back when the scope ends, so later loop passes and
// tests start from it; null selects the real call.
class KernelCopyScope {
 public:
  explicit KernelCopyScope(KernelCopyFunction fn) : m_previous(SetKernelCopyForTesting(fn)) {}
  ~KernelCopyScope() { SetKernelCopyForTesting(m_previous); }
  KernelCopyScope(const KernelCopyScope&) = delete;
  KernelCopyScope& operator=(const KernelCopyScope&) = delete;

 private:
  KernelCopyFunction m_previous;
};

class FileCopyTest : public ::testing::Test {
 protected:
  // Copies count bytes of source from offset skip into a file that already
  // holds "head", and returns what the output then holds.
  std::string Copy(const std::string& source, std::size_t skip, std::uint64_t count, CopyResult& result) {
    const std::string in = dir.Write("in", source);
    const std::string out = dir.Write("out", "head");
    const int inFd = ::open(in.c_str(), O_RDONLY | O_CLOEXEC);
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CLOEXEC);
    EXPECT_GE(inFd, 0);
    EXPECT_GE(outFd, 0);
    EXPECT_EQ(::lseek(inFd, static_cast<off_t>(skip), SEEK_SET), static_cast<off_t>(skip));
    // "out" already holds the 4 bytes "head" and is opened without truncation, so the copy must
    // land at offset 4.
    EXPECT_EQ(::lseek(outFd, 0, SEEK_END), 4);
    result = CopyFileBytes(inFd, outFd, count);
    // Both offsets moved by what was copied, so a caller can go on writing.
    EXPECT_EQ(::lseek(inFd, 0, SEEK_CUR), static_cast<off_t>(skip + result.copied));
    EXPECT_EQ(::lseek(outFd, 0, SEEK_CUR), static_cast<off_t>(4 + result.copied));
    ::close(inFd);
    ::close(outFd);
    return Slurp(out);
  }

  TempDir dir;
};

TEST_F(FileCopyTest, CopiesFromTheCurrentOffsetsWhateverTheKernelDoes) {
  struct Kernel {
    const char* name;
    KernelCopyFunction fn;
    int refusal;
    int callsBeforeRefusal;
  };
  // Every refusal, including EIO after two 1000-byte pieces, and every short or empty answer must
  // still end with all bytes copied and no error, taking up where the kernel stopped.
  const Kernel kernels[] = {
      {"real", nullptr, 0, 0},
      {"refuses EXDEV", &RefusingCopy, EXDEV, 0},
      {"refuses EINVAL", &RefusingCopy, EINVAL, 0},
      {"refuses ENOSYS", &RefusingCopy, ENOSYS, 0},
      {"refuses EOPNOTSUPP", &RefusingCopy, EOPNOTSUPP, 0},
      {"refuses EIO after two pieces", &RefusingCopy, EIO, 2},
      {"short copies", &ShortCopy, 0, 0},
      {"copies nothing", &NothingCopy, 0, 0},
  };
  for (const Kernel& kernel : kernels) {
    const KernelCopyScope scope(kernel.fn);
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{4099}, std::size_t{600'000}}) {
      SCOPED_TRACE(std::string(kernel.name) + ", " + std::to_string(size) + " bytes");
      g_refusal = kernel.refusal;
      g_callsBeforeRefusal = kernel.callsBeforeRefusal;
      // The first 5 bytes are skipped through the input offset, so the output must continue
      // exactly from source[5].
      const std::string source = Pattern(size + 5);
      CopyResult result;
      EXPECT_EQ(Copy(source, 5, size, result), "head" + source.substr(5));
      EXPECT_EQ(result.copied, size);
      EXPECT_EQ(result.error, 0);
    }
  }
}

TEST_F(FileCopyTest, AnInputThatEndsEarlyCopiesWhatItHas) {
  for (const KernelCopyFunction fn : {KernelCopyFunction{nullptr}, &ShortCopy, &NothingCopy}) {
    const KernelCopyScope scope(fn);
    CopyResult result;
    // Skipping 3 of 10 bytes leaves 7, so asking for 100 copies 7 and stops at end of input
    // without an error.
    EXPECT_EQ(Copy("abcdefghij", 3, 100, result), "headdefghij");
    EXPECT_EQ(result.copied, 7u);
    EXPECT_EQ(result.error, 0);
  }
}

TEST_F(FileCopyTest, APipeAsInputIsRefusedByTheKernelAndCopiedAnyway) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const std::string bytes = Pattern(3000);
  // The pipe holds 3000 bytes and its write end is closed, so reading reaches end of input after
  // 3000 of the 5000 asked for.
  ASSERT_EQ(::write(pipeFds[1], bytes.data(), static_cast<unsigned>(bytes.size())), 3000);
  ::close(pipeFds[1]);
  const std::string out = dir.Path("out");
  const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(outFd, 0);
  const CopyResult result = CopyFileBytes(pipeFds[0], outFd, 5000);
  ::close(outFd);
  ::close(pipeFds[0]);
  EXPECT_EQ(result.error, 0);
  EXPECT_EQ(result.copied, 3000u);
  EXPECT_EQ(Slurp(out), bytes);
}

TEST_F(FileCopyTest, FailuresSayWhichSideFailed) {
  const std::string in = dir.Write("in", Pattern(100));
  const std::string out = dir.Write("out", "");
  for (const KernelCopyFunction fn : {KernelCopyFunction{nullptr}, &ShortCopy}) {
    const KernelCopyScope scope(fn);
    {
      SCOPED_TRACE("input not readable");
      // An input opened write-only fails to read with EBADF, which must be reported as an input
      // failure.
      const int inFd = ::open(in.c_str(), O_WRONLY | O_CLOEXEC);
      const int outFd = ::open(out.c_str(), O_WRONLY | O_CLOEXEC);
      const CopyResult result = CopyFileBytes(inFd, outFd, 100);
      EXPECT_EQ(result.error, EBADF);
      EXPECT_TRUE(result.inputFailed);
      ::close(inFd);
      ::close(outFd);
    }
    {
      SCOPED_TRACE("output not writable");
      const int inFd = ::open(in.c_str(), O_RDONLY | O_CLOEXEC);
      // An output opened read-only fails with EBADF on the output side before any byte counts as
      // copied.
      const int outFd = ::open(out.c_str(), O_RDONLY | O_CLOEXEC);
      const CopyResult result = CopyFileBytes(inFd, outFd, 100);
      EXPECT_EQ(result.error, EBADF);
      EXPECT_FALSE(result.inputFailed);
      EXPECT_EQ(result.copied, 0u);
      ::close(inFd);
      ::close(outFd);
    }
  }
}

}  // namespace
}  // namespace vornel
