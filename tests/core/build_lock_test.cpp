#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/build_lock.h"
#include "temp_dir.h"

namespace vornel {
namespace {

// A build that has just taken the lock and not yet written its pid over an
// earlier holder's is still the one named: the system's list of locks is
// asked, not the file's text.
TEST(BuildLockTest, ARefusalNamesTheHolderBeforeItWroteItsPid) {
  TempDir dir;
  const std::string path = dir.Write("demo.project.lock", "999999\n");
  const int holder = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
  const BuildLock refused = BuildLock::Acquire(path, false);
  EXPECT_FALSE(refused.Held());
  EXPECT_EQ(refused.Error(), "");
  EXPECT_EQ(refused.HolderPid(), ::getpid());
  EXPECT_EQ(Slurp(path), "999999\n");  // a refused build writes nothing
  ::close(holder);

  const BuildLock taken = BuildLock::Acquire(path, false);
  EXPECT_TRUE(taken.Held());
  EXPECT_EQ(Slurp(path), std::to_string(::getpid()) + "\n");
}

}  // namespace
}  // namespace vornel
