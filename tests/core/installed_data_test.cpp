#include <gtest/gtest.h>

#include <filesystem>

#include "core/temp_dir.h"
#include "platform/paths.h"
#include "project/project_outputs.h"
#include "posix_only.h"

namespace vornel {
namespace {

// The installed sample is refused wherever the path leads into it, and only there.
TEST(InstalledData, AProjectInsideTheInstalledDataIsRefusedForEveryUser) {
  SKIP_ON_WINDOWS("symbolic links any user may make");
  TempDir dir;
  std::filesystem::create_directories(dir.Path("share/vornel-manager/examples/demo"));
  std::filesystem::create_directories(dir.Path("share/vornel-manager2/demo"));
  std::filesystem::create_directory_symlink(dir.Path("share/vornel-manager/examples"), dir.Path("link"));
  const std::string data = dir.Path("share/vornel-manager/");
  struct Row {
    std::string projectDir;
    bool refused;
  };
  const Row rows[] = {
      {dir.Path("share/vornel-manager/examples/demo/"), true},
      {dir.Path("share/vornel-manager/"), true},
      {dir.Path("link/demo/"), true},  // through a link
      {dir.Path("share/vornel-manager2/demo/"), false},
      {dir.Path(""), false},
  };
  for (const Row& row : rows) {
    const std::string refusal = InstalledDataRefusal(row.projectDir, data);
    EXPECT_EQ(!refusal.empty(), row.refused) << row.projectDir;
    if (row.refused) {
      EXPECT_NE(refusal.find("copy the project to a folder of your own"), std::string::npos);
    }
  }
  // A program run from its build tree has no installed data.
  EXPECT_EQ(InstalledDataRefusal(dir.Path("share/vornel-manager/examples/demo/"), ""), "");
  EXPECT_EQ(InstalledDataDir(), "");
}

}  // namespace
}  // namespace vornel
