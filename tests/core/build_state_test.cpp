#include <gtest/gtest.h>

#include <fstream>

#include "temp_dir.h"
#include "toolchain/build_state.h"

namespace vornel {
namespace {

using Inputs = std::vector<std::string>;

Inputs InputsOf(const OutputStamp& stamp) { return Inputs(stamp.inputs.begin(), stamp.inputs.end()); }

class BuildStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Paths as files may name them: blanks, a line break, one header shared.
    BuildState state;
    state.Set("/p/a.llvm", kA, kDeps, 0xfeedfacecafebeefULL, {"/s/a.c", "/inc/common.h", "/inc/my\nodd name.h"});
    state.Set("/p/boot.log", kA, FileStamp{}, 7, {});
    // A compiler may name one file twice.
    state.Set("/p/b.llvm", kB, kDeps, 1, {"/s/b.c", "/inc/common.h", "/s/b.c"});
    std::string error;
    ASSERT_TRUE(state.Save(Path(), &error)) << error;
    text = Slurp(Path());
  }
  std::string Path() const { return dir.Path("demo.project.state"); }

  static constexpr FileStamp kA{true, 1, 2, 3, 4000000001, 5};
  static constexpr FileStamp kB{true, 9, 8, 0, 7, 6};
  static constexpr FileStamp kDeps{true, 11, 12, 13, 14, 15};
  TempDir dir;
  std::string text;
};

TEST_F(BuildStateTest, ReadsBackWhatWasSaved) {
  BuildState state;
  state.Load(Path());
  ASSERT_EQ(state.Size(), 3u);
  const OutputStamp* a = state.Find("/p/a.llvm");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->output, kA);
  EXPECT_EQ(a->deps, kDeps);
  EXPECT_EQ(a->command, 0xfeedfacecafebeefULL);
  EXPECT_EQ(InputsOf(*a), (Inputs{"/s/a.c", "/inc/common.h", "/inc/my\nodd name.h"}));
  const OutputStamp* log = state.Find("/p/boot.log");
  ASSERT_NE(log, nullptr);
  EXPECT_FALSE(log->deps.exists);
  EXPECT_TRUE(log->inputs.empty());
  EXPECT_EQ(InputsOf(*state.Find("/p/b.llvm")), (Inputs{"/s/b.c", "/inc/common.h", "/s/b.c"}));
  EXPECT_EQ(state.Find("/p/c.llvm"), nullptr);
  // A path named by many stamps is written once.
  EXPECT_EQ(text.find("/inc/common.h"), text.rfind("/inc/common.h"));

  // One file named more often than the file holds paths.
  BuildState repeated;
  repeated.Set("/p/x.llvm", kA, kDeps, 3, {"/s/x.c", "/s/x.c", "/s/x.c"});
  std::string error;
  ASSERT_TRUE(repeated.Save(Path(), &error)) << error;
  BuildState back;
  back.Load(Path());
  ASSERT_NE(back.Find("/p/x.llvm"), nullptr);
  EXPECT_EQ(InputsOf(*back.Find("/p/x.llvm")), (Inputs{"/s/x.c", "/s/x.c", "/s/x.c"}));
}

// Written only when it changed: a stamp set, or one read that the build did not keep.
TEST_F(BuildStateTest, ChangedOnlyBySetOrByAStampNotKept) {
  BuildState state;
  state.Load(Path());
  for (const char* output : {"/p/a.llvm", "/p/b.llvm", "/p/boot.log"}) state.Find(output)->kept = true;
  EXPECT_FALSE(state.Changed());

  state.Find("/p/b.llvm")->kept = false;
  EXPECT_TRUE(state.Changed());
  std::string error;
  ASSERT_TRUE(state.Save(Path(), &error)) << error;
  BuildState after;
  after.Load(Path());
  EXPECT_EQ(after.Size(), 2u);
  EXPECT_EQ(after.Find("/p/b.llvm"), nullptr);

  after.Set("/p/b.llvm", kB, kDeps, 2, {"/s/b.c"});
  EXPECT_TRUE(after.Changed());
  EXPECT_EQ(after.Find("/p/b.llvm")->command, 2u);
}

// Anything but the file as written holds no stamps, so every output runs again.
TEST_F(BuildStateTest, AFileNotAsWrittenHoldsNothing) {
  std::string flipped = text;
  flipped[flipped.size() / 2] ^= 0x20;
  std::string otherVersion = text;
  otherVersion[19] = '1';  // "vornel build state 1", the first form
  const struct {
    const char* name;
    std::string bytes;
  } rows[] = {
      {"empty", ""},
      {"cut short", text.substr(0, text.size() - 30)},
      {"cut before its end mark", text.substr(0, text.size() - 9)},
      {"cut short by one byte", text.substr(0, text.size() - 1)},
      {"one bit flipped", flipped},
      {"another version", otherVersion},
      {"something else", "[Global Settings]\nName=demo\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::ofstream(Path(), std::ios::binary | std::ios::trunc) << row.bytes;
    BuildState state;
    state.Load(Path());
    EXPECT_EQ(state.Size(), 0u);
  }
  BuildState none;
  none.Load(dir.Path("no-such.state"));
  EXPECT_EQ(none.Size(), 0u);
  EXPECT_FALSE(none.Changed());
}

}  // namespace
}  // namespace vornel
