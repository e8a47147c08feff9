#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "formats/instruction_sets.h"
#include "project/workspace.h"
#include "temp_dir.h"
#include "text/error.h"

namespace vornel {
namespace {

TEST(InstructionSets, NameOfTheFirstIsetLine) {
  const struct {
    const char* name;
    std::string text;
    std::optional<std::string> expected;
  } cases[] = {
      {"comment after the name", "  iset core1 ; comment\r\n", "CORE1"},
      {"name cut at a delimiter", "ISET RV-32", "RV"},
      {"iset alone gives an empty name", "ISET\n", ""},
      {"equals sign as the name", "ISET = X", "="},
      {"tab before iset", "\tIset\tvx", "VX"},
      {"longer word is no iset line", "ISETX CORE\n", std::nullopt},
      {"form feed before iset", "\fISET CORE\n", std::nullopt},
      {"only the first iset line counts", "; header\r\nISET ONE\r\nISET TWO\r\n", "ONE"},
      {"no iset line", "MOV R1,[R2]\nNOP\n", std::nullopt},
      {"empty file", "", std::nullopt},
      {"lone cr line ends", "X\rY\rISET C\r", "C"},
      {"lf line ends", "X\nISET L", "L"},
      {"iset after the first token is no iset line", "LABEL: ISET A\n", std::nullopt},
      {"nul ends the text", std::string("NOP\nISET A\0B\nISET C\n", 20), "A"},
      {"nothing after a nul", std::string("NOP\n\0ISET C\n", 12), std::nullopt},
      {"bytes above 0x7f are name characters", "ISET \xC4K\xFF-1", "\xC4K\xFF"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    EXPECT_EQ(ReadInstructionSetName(dir.Write("set.txt", c.text)), c.expected) << c.name;
  }
}

TEST(InstructionSets, LineEndsAcrossReadBuffers) {
  // Line ends and long lines that straddle the reader's buffer.
  TempDir dir;
  for (const std::size_t fill : {16382u, 16383u, 16384u, 100000u}) {
    const std::string text = std::string(fill, 'A') + "\r\nISET NEXT\r\n";
    EXPECT_EQ(ReadInstructionSetName(dir.Write("set.txt", text)), "NEXT") << fill;
    const std::string longLine = "ISET " + std::string(fill, 'L');
    EXPECT_EQ(ReadInstructionSetName(dir.Write("set.txt", longLine)), std::string(fill, 'L')) << fill;
  }
}

TEST(InstructionSets, StopsReadingAtTheIsetLine) {
  // Through a pipe, the reader would wait for the writer if it read on.
  TempDir dir;
  const std::string fifo = dir.Path("set.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::atomic<bool> returned{false};
  std::atomic<bool> closedFirst{false};
  std::thread writer([&] {
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    if (fd < 0) return;
    const std::string head = "; big core\nISET BIG\nNOP\n";
    [[maybe_unused]] const auto written = ::write(fd, head.data(), head.size());
    for (int i = 0; i < 500 && !returned; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    closedFirst = !returned;
    ::close(fd);
  });
  const auto name = ReadInstructionSetName(fifo);
  returned = true;
  writer.join();
  EXPECT_EQ(name, "BIG");
  EXPECT_FALSE(closedFirst) << "the reader went on past the ISET line";
}

TEST(InstructionSets, ScanBuildsTheConfigurationList) {
  TempDir dir;
  const std::string a = dir.Write("a.iset", "ISET ALPHA\n");
  const std::string none = dir.Write("none.iset", "NOP\n");
  const std::string c = dir.Write("c.iset", "iset gamma\n");
  const std::string empty = dir.Write("e.iset", "ISET\n");
  const struct {
    const char* name;
    std::vector<std::string> paths;
    std::vector<std::string> expected;
  } cases[] = {
      {"no files", {}, {}},
      {"second file without an iset line", {a, none, c}, {"ALPHA", "GAMMA"}},
      {"same file twice", {a, c, a}, {"ALPHA", "GAMMA", "ALPHA"}},
      {"empty name kept", {empty, a}, {"", "ALPHA"}},
  };
  for (const auto& t : cases) {
    Workspace workspace;
    workspace.CodeConfigList() = {"OLD"};
    workspace.ISetList() = t.paths;
    ScanInstructionSets(workspace);
    EXPECT_EQ(workspace.CodeConfigList(), t.expected) << t.name;
  }
}

TEST(InstructionSets, MissingFileEndsTheScanAfterTheNamesBeforeIt) {
  TempDir dir;
  const std::string missing = dir.Path("gone.iset");
  Workspace workspace;
  workspace.CodeConfigList() = {"OLD"};
  workspace.ISetList() = {dir.Write("a.iset", "ISET A\n"), missing, dir.Write("b.iset", "ISET B\n")};
  try {
    ScanInstructionSets(workspace);
    ADD_FAILURE() << "no error";
  } catch (const VornelError& e) {
    EXPECT_STREQ(e.what(), ("Cannot open file \"" + missing + "\". No such file or directory").c_str());
  }
  EXPECT_EQ(workspace.CodeConfigList(), std::vector<std::string>{"A"});

  workspace.ISetList() = {dir.Dir()};
  EXPECT_THROW(ScanInstructionSets(workspace), VornelError);
  EXPECT_TRUE(workspace.CodeConfigList().empty());
}

}  // namespace
}  // namespace vornel
