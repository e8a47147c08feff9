#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/files.h"
#include "platform/paths.h"
#include "temp_dir.h"
#include "text/error.h"

namespace vornel {
namespace {

TEST(Paths, SplitAndChange) {
  EXPECT_EQ(ExtractFileName("/p/demo.BIN"), "demo.BIN");
  EXPECT_EQ(ExtractFileName("demo"), "demo");
  EXPECT_EQ(ExtractFilePath("/p/demo.BIN"), "/p/");
  EXPECT_EQ(ExtractFilePath("demo"), "");
  EXPECT_EQ(ExtractFileExt("/p/x.y.BIN"), ".BIN");
  EXPECT_EQ(ExtractFileExt("/p.d/x"), "");
  EXPECT_EQ(ChangeFileExt("/p/x.y.BIN", ".LST"), "/p/x.y.LST");
  EXPECT_EQ(ChangeFileExt("/p.d/x", ".LST"), "/p.d/x.LST");
  EXPECT_EQ(FileNameWithoutExt("/p/x.y.BIN"), "x.y");
  EXPECT_EQ(FileNameWithoutExt("/p.d/noext"), "noext");
  EXPECT_EQ(IncludeTrailingDelimiter("/p"), "/p/");
  EXPECT_EQ(IncludeTrailingDelimiter("/p/"), "/p/");
}

TEST(Files, ExistenceSizeAndFolders) {
  TempDir dir;
  const auto file = dir.Write("a.bin", std::string(25, 'x'));
  EXPECT_TRUE(FileExists(file));
  EXPECT_FALSE(FileExists(dir.Path("missing")));
  EXPECT_TRUE(CreateDir(dir.Path("sub")));
  EXPECT_FALSE(FileExists(dir.Path("sub")));  // a folder is no file
  EXPECT_FALSE(CreateDir(dir.Path("sub")));   // exists already
  EXPECT_FALSE(CreateDir(dir.Path("no/such")));
  EXPECT_EQ(FileSize(file), 25u);
  EXPECT_EQ(FileSize(dir.Path("missing")), std::nullopt);
  EXPECT_EQ(FileSize(dir.Path("sub")), std::nullopt);
  ASSERT_EQ(::mkfifo(dir.Path("fifo").c_str(), 0600), 0);
  EXPECT_EQ(FileSize(dir.Path("fifo")), 0u);  // answers at once instead of waiting for a writer
}

TEST(Files, SplitLinesOnEveryLineEnd) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(SplitLines(""), Lines{});
  EXPECT_EQ(SplitLines("a"), Lines{"a"});
  EXPECT_EQ(SplitLines("a\r\nb\nc\rd"), (Lines{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitLines("a\n\nb\n"), (Lines{"a", "", "b"}));
  EXPECT_EQ(SplitLines("a\r\r\nb"), (Lines{"a", "", "b"}));
  EXPECT_EQ(SplitLines(std::string("a\nb\0c\nd", 7)), (Lines{"a", "b"}));
}

TEST(Files, ReadTextLinesReportsTheFileAndReason) {
  TempDir dir;
  EXPECT_EQ(ReadTextLines(dir.Write("t.txt", "x\r\ny")), (std::vector<std::string>{"x", "y"}));
  const std::string missing = dir.Path("missing.txt");
  try {
    (void)ReadTextLines(missing);
    FAIL() << "no error";
  } catch (const VornelError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + missing + "\". No such file or directory");
  }
  EXPECT_THROW((void)ReadTextLines(dir.Dir()), VornelError);
  const std::string fifo = dir.Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  try {
    (void)ReadTextLines(fifo);  // would wait for a writer if it were opened as a file
    FAIL() << "no error";
  } catch (const VornelError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + fifo + "\". Not a regular file");
  }
}

}  // namespace
}  // namespace vornel
