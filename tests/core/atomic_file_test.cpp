#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "platform/atomic_file.h"
#include "temp_dir.h"

namespace vornel {
namespace {


int FileCount(const TempDir& dir) {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Dir())) ++n;
  return n;
}

TEST(AtomicFile, CommitReplacesTheTargetAndKeepsItsMode) {
  TempDir dir;
  const auto target = dir.Write("p.project", "old");
  ::chmod(target.c_str(), 0640);
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(target, "new contents", &error)) << error;
  EXPECT_EQ(Slurp(target), "new contents");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(FileCount(dir), 1);
}

TEST(AtomicFile, FailuresLeaveTheTargetAndNoTemporaryFile) {
  TempDir dir;
  const auto target = dir.Write("p.process", "old");
  {
    AtomicFile file(target);
    ASSERT_TRUE(file.Open());
    file.FailWritesAfter(4);
    EXPECT_FALSE(file.Write("0123456789"));
    EXPECT_EQ(file.Error(), "No space left on device");
    EXPECT_FALSE(file.Commit());
  }
  {
    AtomicFile file(target);
    ASSERT_TRUE(file.Open());
    ASSERT_TRUE(file.Write("never committed"));
  }
  EXPECT_EQ(Slurp(target), "old");
  EXPECT_EQ(FileCount(dir), 1);

  std::string error;
  EXPECT_FALSE(WriteFileAtomically(dir.Path("missing/folder/x"), "x", &error));
  EXPECT_EQ(error, "No such file or directory");
}

TEST(AtomicFile, AStopBeforeTheRenameLeavesTheOldFile) {
  TempDir dir;
  const auto target = dir.Write("p.project", "old");
  AtomicFile file(target);
  ASSERT_TRUE(file.Open());
  ASSERT_TRUE(file.Write("new"));
  file.StopBeforeRename();
  EXPECT_FALSE(file.Commit());
  EXPECT_EQ(Slurp(target), "old");
}

}  // namespace
}  // namespace vornel
