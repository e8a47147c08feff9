#include <gtest/gtest.h>

#include <fstream>

#include "temp_dir.h"
#include "toolchain/build_state.h"

namespace vornel {
namespace {

using Inputs = std::vector<std::pair<std::string, FileStamp>>;

Inputs InputsOf(const BuildState& state, const OutputStamp& stamp) {
  Inputs inputs;
  for (const std::uint32_t number : stamp.inputs)
    inputs.emplace_back(std::string(state.Input(number).path), state.Input(number).stamp);
  return inputs;
}

class BuildStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Paths as files may name them: blanks, a line break, one header shared.
    BuildState state;
    state.Set("/p/a.llvm", kA, kDeps, 0xfeedfacecafebeefULL, kAInputs);
    state.Set("/p/boot.log", kA, FileStamp{}, 7, {});
    state.Set("/p/b.llvm", kB, kDeps, 1, kBInputs);
    std::string error;
    ASSERT_TRUE(state.Save(Path(), &error)) << error;
    text = Slurp(Path());
  }
  std::string Path() const { return dir.Path("demo.project.state"); }

  static constexpr FileStamp kA{true, 1, 2, 3, 4000000001, 5};
  static constexpr FileStamp kB{true, 9, 8, 0, 7, 6};
  static constexpr FileStamp kDeps{true, 11, 12, 13, 14, 15};
  static constexpr FileStamp kH{true, 21, 22, 23, 24, 25};
  // Paths as files may name them: blanks, a line break; one header shared,
  // one seen at two stamps, one that changed during its run (no stamp).
  const Inputs kAInputs{{"/s/a.c", kA}, {"/inc/common.h", kH}, {"/inc/my\nodd name.h", FileStamp{}}, {"/inc/v.h", kA}};
  // A compiler may name one file twice.
  const Inputs kBInputs{{"/s/b.c", kB}, {"/inc/common.h", kH}, {"/s/b.c", kB}, {"/inc/v.h", kB}};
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
  EXPECT_EQ(InputsOf(state, *a), kAInputs);
  const OutputStamp* log = state.Find("/p/boot.log");
  ASSERT_NE(log, nullptr);
  EXPECT_FALSE(log->deps.exists);
  EXPECT_TRUE(log->inputs.empty());
  EXPECT_EQ(InputsOf(state, *state.Find("/p/b.llvm")), kBInputs);
  EXPECT_EQ(state.Find("/p/c.llvm"), nullptr);
  // A path named by many stamps is written once, and an input (path and stamp) too.
  EXPECT_EQ(text.find("/inc/common.h"), text.rfind("/inc/common.h"));
  EXPECT_EQ(text.find("/inc/v.h"), text.rfind("/inc/v.h"));
  EXPECT_EQ(state.InputCount(), 6u);

  // One file named more often than the file holds paths.
  BuildState repeated;
  const Inputs thrice{{"/s/x.c", kA}, {"/s/x.c", kA}, {"/s/x.c", kA}};
  repeated.Set("/p/x.llvm", kA, kDeps, 3, thrice);
  std::string error;
  ASSERT_TRUE(repeated.Save(Path(), &error)) << error;
  BuildState back;
  back.Load(Path());
  ASSERT_NE(back.Find("/p/x.llvm"), nullptr);
  EXPECT_EQ(InputsOf(back, *back.Find("/p/x.llvm")), thrice);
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

  after.Set("/p/b.llvm", kB, kDeps, 2, {{"/s/b.c", kB}});
  EXPECT_TRUE(after.Changed());
  EXPECT_EQ(after.Find("/p/b.llvm")->command, 2u);
}

// Anything but the file as written holds no stamps, so every output runs again.
// Found by fuzzing: what a load keeps is what a save writes again.
TEST_F(BuildStateTest, ADatabaseRecordWithoutItsFileIsNotKept) {
  const std::string empty = BuildState().Text();
  std::string body = empty.substr(0, empty.size() - 9) + 'D';
  const std::uint64_t key = 7;
  body.append(reinterpret_cast<const char*>(&key), sizeof key);
  body.append(5 * sizeof(std::uint64_t), '\0');  // no file
  const std::uint64_t sum = StateHash(body);
  body += 'E';
  body.append(reinterpret_cast<const char*>(&sum), sizeof sum);
  std::ofstream(Path(), std::ios::binary | std::ios::trunc) << body;
  BuildState state;
  state.Load(Path());
  EXPECT_EQ(state.Database(), DatabaseStamp{});
  EXPECT_EQ(state.LoadProblem(), "");
}

TEST_F(BuildStateTest, AFileNotAsWrittenHoldsNothing) {
  std::string flipped = text;
  flipped[flipped.size() / 2] ^= 0x20;
  std::string otherVersion = text;
  otherVersion[19] = '2';  // "vornel build state 2", the form without input stamps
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
