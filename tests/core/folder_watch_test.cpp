#include "platform/folder_watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "temp_dir.h"

namespace vornel {

namespace {

#if defined(__linux__)
bool Has(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Each way a file changes is reported by its path, once however often it
// happened; a folder let go reports nothing more, and a folder that goes is named.
TEST(FolderWatchTest, ReportsEachChangedFileOfTheWatchedFolders) {
  TempDir dir;
  std::filesystem::create_directory(dir.Path("a"));
  std::filesystem::create_directory(dir.Path("b"));
  const std::string kept = dir.Write("a/kept.c", "int x;\n");
  const std::string doomed = dir.Write("a/doomed.c", "int y;\n");
  const std::string moved = dir.Write("a/moved.c", "int z;\n");
  FolderWatch watch;
  ASSERT_TRUE(watch.Valid());
  EXPECT_TRUE(watch.WatchFolders({dir.Path("a"), dir.Path("b/")}).empty());
  EXPECT_TRUE(watch.Watches(dir.Path("a/")));
  EXPECT_TRUE(watch.SeesEveryChange(dir.Path("a/")));  // a local folder
  EXPECT_TRUE(watch.TakeChanges().Empty());

  for (int i = 0; i < 3; ++i) std::ofstream(kept, std::ios::app) << "int w;\n";
  std::filesystem::remove(doomed);
  std::filesystem::rename(moved, dir.Path("b/moved.c"));
  const std::string made = dir.Write("b/made.c", "");
  FolderWatch::Changes changes = watch.TakeChanges();
  EXPECT_EQ(std::count(changes.paths.begin(), changes.paths.end(), kept), 1);
  for (const std::string& path : {doomed, moved, dir.Path("b/moved.c"), made}) EXPECT_TRUE(Has(changes.paths, path)) << path;
  EXPECT_FALSE(changes.overflow);

  // Let go of a: its changes are not reported; b goes away and is named.
  EXPECT_TRUE(watch.WatchFolders({dir.Path("b")}).empty());
  EXPECT_FALSE(watch.Watches(dir.Path("a/")));
  dir.Write("a/kept.c", "changed\n");
  std::filesystem::remove_all(dir.Path("b"));
  changes = watch.TakeChanges();
  EXPECT_FALSE(Has(changes.paths, kept));
  EXPECT_TRUE(Has(changes.foldersGone, dir.Path("b/")));
  EXPECT_FALSE(watch.Watches(dir.Path("b/")));
  // A folder that is not there is refused with the reason.
  const auto refused = watch.WatchFolders({dir.Path("b")});
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].first, dir.Path("b/"));
  EXPECT_FALSE(refused[0].second.empty());
}
#endif

}  // namespace

}  // namespace vornel
