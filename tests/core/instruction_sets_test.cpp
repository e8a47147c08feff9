/*
 * Tests two things: how an instruction set's name is read from the first line whose first token is
 * ISET, and how a workspace's list of such files becomes its configuration list. The reader cases
 * cover letter case, delimiters, CR, LF and CRLF line ends, a NUL that ends the text, lines that
 * cross buffer edges, stopping early on a large file, and refusing a FIFO. The scan cases check
 * that names are added in list order and that files without an ISET line add nothing. They also
 * check that a failing file stops the scan, keeping the names found before it.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include "formats/instruction_sets.h"
#include "project/workspace.h"
#include "temp_dir.h"
#include "text/error.h"
#include "posix_only.h"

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
    // Each case rewrites the same set.txt, so no case depends on another; the name comes back
    // upper-cased, as "core1" becoming "CORE1" shows.
    EXPECT_EQ(ReadInstructionSetName(dir.Write("set.txt", c.text)), c.expected) << c.name;
  }
}

TEST(InstructionSets, LineEndsAcrossReadBuffers) {
  // Line ends and long lines that straddle the reader's buffer.
  TempDir dir;
  // With 16383 A's the CR is the last byte of the first 16 KiB and the LF the first of the next,
  // so a split CRLF must still end one line; 16382 and 16384 put the pair just inside and just
  // past that edge, and 100000 spans several.
  for (const std::size_t fill : {16382u, 16383u, 16384u, 100000u}) {
    const std::string text = std::string(fill, 'A') + "\r\nISET NEXT\r\n";
    EXPECT_EQ(ReadInstructionSetName(dir.Write("set.txt", text)), "NEXT") << fill;
    // A name longer than one buffer, with no line end after it, must still come back whole.
    const std::string longLine = "ISET " + std::string(fill, 'L');
    EXPECT_EQ(ReadInstructionSetName(dir.Write("set.txt", longLine)), std::string(fill, 'L')) << fill;
  }
}

// Bytes this process has read so far, as the kernel counts them.
std::uint64_t BytesReadByThisProcess() {
  // /proc/self/io exists only on Linux; its rchar line counts bytes handed to read calls, cached
  // or not, so it measures what the reader asked for; 0 comes back if no rchar line is found.
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return 0;
}

TEST(InstructionSets, StopsReadingAtTheIsetLine) {
  TempDir dir;
  std::string text = "; big core\nISET BIG\n";
  // With 8 MiB after the name, a reader that went on to the end would count far past the 1 MiB
  // bound checked below.
  text.append(std::size_t{8} << 20, 'N');  // 8 MiB after the ISET line
  const std::string path = dir.Write("big.iset", text);
  const std::uint64_t before = BytesReadByThisProcess();
  EXPECT_EQ(ReadInstructionSetName(path), "BIG");
  const std::uint64_t read = BytesReadByThisProcess() - before;
  // A zero difference would mean the counter was not read at all, so this keeps the upper bound
  // from passing with nothing measured.
  EXPECT_GT(read, 0u);
  EXPECT_LT(read, std::uint64_t{1} << 20) << "the reader went on past the ISET line";
}

TEST(InstructionSets, AFifoIsRefusedNotWaitedOn) {
  SKIP_ON_WINDOWS("a FIFO");
  TempDir dir;
  const std::string fifo = dir.Path("set.fifo");
  // Opening a FIFO for reading waits until a writer appears, so reaching the catch shows the
  // reader checks the file type before reading.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  try {
    (void)ReadInstructionSetName(fifo);
    FAIL() << "no error";
  } catch (const VornelError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + fifo + "\". Not a regular file");
  }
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
  // Every case starts from a fresh workspace whose configuration list holds "OLD"; the
  // expectations show that a scan replaces the list rather than adding to it.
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
  // "A" was found before the missing file and is kept; b.iset, after it, is never read.
  EXPECT_EQ(workspace.CodeConfigList(), std::vector<std::string>{"A"});

  // A folder in place of a file also throws, and since no file came before it the list ends empty,
  // dropping the "A" of the previous scan.
  workspace.ISetList() = {dir.Dir()};
  EXPECT_THROW(ScanInstructionSets(workspace), VornelError);
  EXPECT_TRUE(workspace.CodeConfigList().empty());
}

}  // namespace
}  // namespace vornel
