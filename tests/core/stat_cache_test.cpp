#include "platform/stat_cache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace vornel {

namespace {

// Many paths are looked at on several threads: each must come out as one look
// of its own would find it, whichever thread took it.
TEST(StatCacheTest, LookingAtManyPathsAtOnceFindsWhatOneLookFinds) {
  TempDir dir;
  std::filesystem::create_directory(dir.Path("folder"));
  std::vector<std::string> paths;
  for (int i = 0; i < 9000; ++i) {
    const std::string path = dir.Path("f" + std::to_string(i));
    // Every third is missing, every seventh is a folder, the rest files of their own size.
    if (i % 7 == 0) {
      paths.push_back(dir.Path("folder"));
    } else {
      if (i % 3 != 0) std::ofstream(path) << std::string(static_cast<std::size_t>(i % 50), 'x');
      paths.push_back(path);
    }
  }
  StatCache many;
  const std::vector<PathState> first = many.LookAtAll(paths);
  const std::vector<PathState> again = many.LookAtAll(paths);  // from the cache now
  const std::vector<PathState> uncached = LookAtPaths(paths);
  ASSERT_EQ(first.size(), paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    StatCache one;
    const PathState& expected = one.Of(paths[i]);
    const PathState& found = many.Of(paths[i]);
    for (const PathState* each : {&first[i], &again[i], &uncached[i]}) {
      ASSERT_EQ(each->present, expected.present) << paths[i];
      ASSERT_EQ(each->stamp, expected.stamp) << paths[i];
    }
    ASSERT_EQ(found.present, expected.present) << paths[i];
    ASSERT_EQ(found.stamp, expected.stamp) << paths[i];
    if (i % 7 != 0 && i % 3 != 0) {
      ASSERT_EQ(found.stamp.size, static_cast<std::int64_t>(i % 50)) << paths[i];
    }
  }
}

}  // namespace

}  // namespace vornel
