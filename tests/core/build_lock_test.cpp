#include <gtest/gtest.h>

#include <fcntl.h>
#ifdef _WIN32
#include <process.h>
#else
#include <sys/file.h>
#include <unistd.h>
#endif

#include "platform/build_lock.h"
#include "temp_dir.h"

namespace vornel {
namespace {

// A build that has just taken the lock and not yet written its pid over an
// earlier holder's is still the one named: the system's list of locks is
// asked, not the file's text.
TEST(BuildLockTest, ARefusalNamesTheHolderBeforeItWroteItsPid) {
#ifdef _WIN32
  // Windows lists no lock's holder: the file's text names it, written as the
  // lock is taken; a second open of the file is refused while it is held.
  TempDir dir;
  const std::string path = dir.Write("demo.project.lock", "999999\n");
  {
    const BuildLock held = BuildLock::Acquire(path, false);
    ASSERT_TRUE(held.Held()) << held.Error();
    EXPECT_EQ(Slurp(path), std::to_string(::_getpid()) + "\n");
    const BuildLock refused = BuildLock::Acquire(path, false);
    EXPECT_FALSE(refused.Held());
    EXPECT_EQ(refused.Error(), "");
    EXPECT_EQ(refused.HolderPid(), ::_getpid());
  }
  EXPECT_TRUE(BuildLock::Acquire(path, false).Held());  // it went with its holder
#else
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
#endif
}

}  // namespace
}  // namespace vornel
