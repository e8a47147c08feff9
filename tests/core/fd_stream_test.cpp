/*
 * Tests FdStreamBuf, a stream buffer writing to a file descriptor. Bytes written through an
 * ostream reach a pipe intact, even a piece larger than the buffer. On /dev/full the write fails
 * with ENOSPC, the stream goes bad and Error() keeps the errno; the failure shows only at flush,
 * since output is gathered first.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <ostream>
#include <string>
#include <unistd.h>

#include "platform/fd_stream.h"
#include "posix_only.h"

namespace vornel {
namespace {

TEST(FdStreamBuf, PassesBytesOnAndKeepsTheReasonOfAFailedWrite) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  {
    FdStreamBuf buffer(fds[1]);
    std::ostream out(&buffer);
    out << "small " << std::string(20000, 'x') << '\n';  // past the buffer in one piece
    out.flush();
    EXPECT_TRUE(out.good());
    EXPECT_EQ(buffer.Error(), 0);
  }
  ::close(fds[1]);
  std::string read;
  char chunk[4096];
  for (ssize_t n; (n = ::read(fds[0], chunk, sizeof chunk)) > 0;) read.append(chunk, static_cast<std::size_t>(n));
  ::close(fds[0]);
  EXPECT_EQ(read, "small " + std::string(20000, 'x') + "\n");

  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full < 0) GTEST_SKIP() << "no /dev/full";
  FdStreamBuf buffer(full);
  std::ostream out(&buffer);
  out << "lost\n";
  EXPECT_EQ(buffer.Error(), 0);  // still gathered
  out.flush();
  EXPECT_FALSE(out.good());
  EXPECT_EQ(buffer.Error(), ENOSPC);
  ::close(full);
}

}  // namespace
}  // namespace vornel
