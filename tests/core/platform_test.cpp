/*
 * Tests the path and file helpers under both Windows and POSIX rules. The path helpers split
 * names, folders and extensions, resolve relative paths against a base, and store a path inside a
 * project folder relative to it, with '/'. The file helpers check existence and size, read text as
 * lines, and name the file and reason when a read fails. They also read at an offset without
 * moving the file position and make folders. FIFOs check that size checks and reads answer at once
 * rather than waiting for a writer.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/files.h"
#include "platform/paths.h"
#include "temp_dir.h"
#include "text/error.h"
#include "posix_only.h"

namespace vornel {
namespace {

#ifdef _WIN32
// Drive letters, UNC roots and both separators are read; paths the program
// makes are written with '\'.
TEST(Paths, SplitAndChange) {
  EXPECT_EQ(ExtractFileName("C:\\p\\demo.BIN"), "demo.BIN");
  EXPECT_EQ(ExtractFileName("C:/p/demo.BIN"), "demo.BIN");
  // A drive letter without a separator still ends the folder part.
  EXPECT_EQ(ExtractFileName("C:demo.BIN"), "demo.BIN");
  EXPECT_EQ(ExtractFilePath("C:\\p/demo.BIN"), "C:\\p/");
  // For a UNC path, the server and share make up the folder.
  EXPECT_EQ(ExtractFilePath("\\\\server\\share\\demo.BIN"), "\\\\server\\share\\");
  EXPECT_EQ(ExtractFilePath("demo"), "");
  // A dot in a folder name is no extension.
  EXPECT_EQ(ExtractFileExt("C:\\p.d\\x"), "");
  EXPECT_EQ(ChangeFileExt("C:\\p\\x.y.BIN", ".LST"), "C:\\p\\x.y.LST");
  EXPECT_EQ(FileNameWithoutExt("C:/p.d/noext"), "noext");
  EXPECT_EQ(IncludeTrailingDelimiter("C:\\p"), "C:\\p\\");
  EXPECT_EQ(IncludeTrailingDelimiter("C:/p/"), "C:/p/");
  EXPECT_TRUE(IsAbsolutePath("C:\\p"));
  EXPECT_TRUE(IsAbsolutePath("c:/p"));
  EXPECT_TRUE(IsAbsolutePath("\\\\server\\share\\x"));
  // A path from the current drive's root counts as absolute, while a drive letter without a
  // separator does not.
  EXPECT_TRUE(IsAbsolutePath("\\p"));
  EXPECT_FALSE(IsAbsolutePath("C:p"));
  EXPECT_FALSE(IsAbsolutePath("p\\q"));
}

TEST(Paths, ResolveTakesRelativePathsFromTheirBase) {
  const std::string latin1 = "caf\xE9.c";  // not UTF-8: the bytes go through as they are
  const struct {
    const char* name;
    std::string base, path, resolved;
  } cases[] = {
      {"relative", "C:\\p\\proj\\", "hello.c", "C:\\p\\proj\\hello.c"},
      {"forward separators read, native written", "C:/p/proj", "src/a.c", "C:\\p\\proj\\src\\a.c"},
      {"absolute stays", "C:\\p\\proj\\", "D:\\q\\b.c", "D:\\q\\b.c"},
      {"UNC stays", "C:\\p\\", "\\\\server\\share\\b.c", "\\\\server\\share\\b.c"},
      {"UNC base", "//server/share/proj", "src\\a.c", "\\\\server\\share\\proj\\src\\a.c"},
      {"dot parts go", "C:\\p\\proj\\", ".\\src\\.\\a.c", "C:\\p\\proj\\src\\a.c"},
      {"doubled separators go", "C:\\p\\\\proj\\", "src//a.c", "C:\\p\\proj\\src\\a.c"},
      {"dot-dot stays for the file system", "C:\\p\\proj\\", "..\\lib\\x.c", "C:\\p\\proj\\..\\lib\\x.c"},
      {"8-bit bytes", "C:\\p\\\xC4\\", latin1, "C:\\p\\\xC4\\" + latin1},
      {"empty", "C:\\p\\proj\\", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolvePath(c.base, c.path), c.resolved) << c.name;
  // An empty base means the working folder.
  EXPECT_EQ(ResolvePath("", "a.c"), std::filesystem::current_path().string() + "\\a.c");
  EXPECT_EQ(ResolveProgram("C:\\s\\", "clang"), "clang");  // left for PATH
  EXPECT_EQ(ResolveProgram("C:\\s\\", "./asm.exe"), "C:\\s\\asm.exe");
  EXPECT_EQ(ResolveProgram("C:\\s\\", "D:/bin/clang.exe"), "D:\\bin\\clang.exe");
  // Stored relative with '/', so a project reads the same on every system; the
  // folder matches without regard to case, as Windows names files.
  EXPECT_EQ(PathInside("C:\\P\\Proj\\", "c:\\p\\proj\\src\\a.c"), "src/a.c");
  // A path on another drive is never inside the folder, so it stays as it was.
  EXPECT_EQ(PathInside("C:\\p\\proj\\", "D:\\p\\proj\\a.c"), "D:\\p\\proj\\a.c");
}
#else
TEST(Paths, SplitAndChange) {
  EXPECT_EQ(ExtractFileName("/p/demo.BIN"), "demo.BIN");
  EXPECT_EQ(ExtractFileName("demo"), "demo");
  EXPECT_EQ(ExtractFilePath("/p/demo.BIN"), "/p/");
  EXPECT_EQ(ExtractFilePath("demo"), "");
  // Only the last extension counts, and it is returned with its dot.
  EXPECT_EQ(ExtractFileExt("/p/x.y.BIN"), ".BIN");
  EXPECT_EQ(ExtractFileExt("/p.d/x"), "");
  EXPECT_EQ(ChangeFileExt("/p/x.y.BIN", ".LST"), "/p/x.y.LST");
  // With no extension, ChangeFileExt appends one.
  EXPECT_EQ(ChangeFileExt("/p.d/x", ".LST"), "/p.d/x.LST");
  EXPECT_EQ(FileNameWithoutExt("/p/x.y.BIN"), "x.y");
  EXPECT_EQ(FileNameWithoutExt("/p.d/noext"), "noext");
  EXPECT_EQ(IncludeTrailingDelimiter("/p"), "/p/");
  EXPECT_EQ(IncludeTrailingDelimiter("/p/"), "/p/");
}

TEST(Paths, ResolveTakesRelativePathsFromTheirBase) {
  const std::string latin1 = "caf\xE9.c";  // not UTF-8: the bytes go through as they are
  const struct {
    const char* name;
    std::string base, path, resolved;
  } cases[] = {
      {"relative", "/p/proj/", "hello.c", "/p/proj/hello.c"},
      {"base without separator", "/p/proj", "src/a.c", "/p/proj/src/a.c"},
      {"absolute stays", "/p/proj/", "/q/b.c", "/q/b.c"},
      {"dot parts go", "/p/proj/", "./src/./a.c", "/p/proj/src/a.c"},
      {"doubled separators go", "/p//proj/", "src//a.c", "/p/proj/src/a.c"},
      {"dot-dot stays for the file system", "/p/proj/", "../lib/x.c", "/p/proj/../lib/x.c"},
      {"8-bit bytes", "/p/\xC4/", latin1, "/p/\xC4/" + latin1},
      {"empty", "/p/proj/", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolvePath(c.base, c.path), c.resolved) << c.name;
  // No base: the working folder, as for a path given on a command line.
  EXPECT_EQ(ResolvePath("", "a.c"), std::filesystem::current_path().string() + "/a.c");
  EXPECT_EQ(ResolveProgram("/s/", "clang"), "clang");  // left for PATH
  // A relative program path with a folder part is resolved against the base, unlike a bare name.
  EXPECT_EQ(ResolveProgram("/s/", "./asm.sh"), "/s/asm.sh");
  EXPECT_EQ(ResolveProgram("/s/", "/usr/bin/clang"), "/usr/bin/clang");
}

#endif

TEST(Paths, AFileInsideTheFolderIsStoredRelative) {
  SKIP_ON_WINDOWS("symbolic links any user may make");
  TempDir dir;
  std::filesystem::create_directories(dir.Path("real/proj/src"));
  std::filesystem::create_directory_symlink(dir.Path("real/proj"), dir.Path("link"));
  const std::string real = dir.Path("real/proj/");
  const std::string link = dir.Path("link/");
  // Folders are compared by where they lead, so a link on either side still matches, but a plain
  // name prefix does not. Anything not inside, including a path leaving through dot-dot or given
  // with an empty folder, is returned unchanged.
  const struct {
    const char* name;
    std::string base, path, stored;
  } cases[] = {
      {"inside", real, real + "hello.c", "hello.c"},
      {"in a subfolder", real, real + "src/a.c", "src/a.c"},
      {"outside", real, dir.Path("other.c"), dir.Path("other.c")},
      {"a sibling folder sharing the prefix", dir.Path("real/pro/"), real + "a.c", real + "a.c"},
      {"leaving through dot-dot", real, real + "../x.c", real + "../x.c"},
      {"already relative", real, "a.c", "a.c"},
      {"folder through its link, file by its real path", link, real + "src/a.c", "src/a.c"},
      {"folder by its real path, file through the link", real, link + "a.c", "a.c"},
      {"8-bit bytes", real, real + "caf\xE9.c", "caf\xE9.c"},
      {"no folder", "", real + "a.c", real + "a.c"},
  };
  for (const auto& c : cases) EXPECT_EQ(PathInside(c.base, c.path), c.stored) << c.name;
  // What is stored resolves back to the same file.
  EXPECT_EQ(std::filesystem::canonical(ResolvePath(link, "src")), std::filesystem::canonical(real + "src"));
}

TEST(Files, ExistenceSizeAndFolders) {
  SKIP_ON_WINDOWS("a FIFO");
  TempDir dir;
  const auto file = dir.Write("a.bin", std::string(25, 'x'));
  EXPECT_TRUE(FileExists(file));
  EXPECT_FALSE(FileExists(dir.Path("missing")));
  EXPECT_TRUE(CreateDir(dir.Path("sub")));
  EXPECT_FALSE(FileExists(dir.Path("sub")));  // a folder is no file
  EXPECT_FALSE(CreateDir(dir.Path("sub")));   // exists already
  // A missing parent folder is not made, so the call fails.
  EXPECT_FALSE(CreateDir(dir.Path("no/such")));
  EXPECT_EQ(FileSize(file), 25u);
  EXPECT_EQ(FileSize(dir.Path("missing")), std::nullopt);
  EXPECT_EQ(FileSize(dir.Path("sub")), std::nullopt);
  ASSERT_EQ(::mkfifo(dir.Path("fifo").c_str(), 0600), 0);
  EXPECT_EQ(FileSize(dir.Path("fifo")), 0u);  // answers at once instead of waiting for a writer
}

TEST(Files, SplitLinesOnEveryLineEnd) {
  using Lines = std::vector<std::string>;
  // Every line end counts: \r\n, \n and a lone \r. A final line end adds no empty line.
  EXPECT_EQ(SplitLines(""), Lines{});
  EXPECT_EQ(SplitLines("a"), Lines{"a"});
  EXPECT_EQ(SplitLines("a\r\nb\nc\rd"), (Lines{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitLines("a\n\nb\n"), (Lines{"a", "", "b"}));
  // \r followed by \r\n is two line ends, giving one empty line between a and b.
  EXPECT_EQ(SplitLines("a\r\r\nb"), (Lines{"a", "", "b"}));
  // The text ends at a zero byte: of the 7 bytes, only a and b come through, and c and d are
  // dropped.
  EXPECT_EQ(SplitLines(std::string("a\nb\0c\nd", 7)), (Lines{"a", "b"}));
}

TEST(Files, ReadTextLinesReportsTheFileAndReason) {
  SKIP_ON_WINDOWS("a FIFO");
  TempDir dir;
  EXPECT_EQ(ReadTextLines(dir.Write("t.txt", "x\r\ny")), (std::vector<std::string>{"x", "y"}));
  const std::string missing = dir.Path("missing.txt");
  try {
    (void)ReadTextLines(missing);
    FAIL() << "no error";
  } catch (const VornelError& e) {
    // The message names the file in quotes, followed by the system's reason.
    EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + missing + "\". No such file or directory");
  }
  // A folder cannot be read as text either.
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

TEST(Files, ReadAtReadsWhereAskedAndShortOnlyAtTheEnd) {
  TempDir dir;
  const UniqueFd fd = OpenForReading(dir.Write("r.bin", "0123456789"));
  char buffer[8] = {};
  // ReadAt starts at the given offset: from 3, four bytes give 3456.
  EXPECT_EQ(ReadAt(fd.Get(), 3, buffer, 4), 4);
  EXPECT_EQ(std::string(buffer, 4), "3456");
  EXPECT_EQ(ReadAt(fd.Get(), 7, buffer, 8), 3);  // the end of the file
  EXPECT_EQ(std::string(buffer, 3), "789");
  // Past the end it reads nothing and returns 0.
  EXPECT_EQ(ReadAt(fd.Get(), 20, buffer, 8), 0);
  EXPECT_EQ(ReadSome(fd.Get(), buffer, 2), 2);  // the file position never moved
  EXPECT_EQ(std::string(buffer, 2), "01");
  // An invalid descriptor gives -1.
  EXPECT_EQ(ReadAt(-1, 0, buffer, 1), -1);
}

TEST(Files, MissingMeansNothingIsThere) {
  TempDir dir;
  const std::string file = dir.Write("f", "x");
  // A path counts as missing only when nothing is there. A file or folder is enough, and a path
  // running through a file is missing.
  EXPECT_FALSE(PathIsMissing(file));
  EXPECT_FALSE(PathIsMissing(dir.Dir()));
  EXPECT_TRUE(PathIsMissing(dir.Path("none")));
  EXPECT_TRUE(PathIsMissing(file + "/below"));  // a file on the way is no folder
}

// The settings folder of a new account: every missing folder on the way is
// made, one already there is no failure, a file in the way is.
TEST(Files, CreateFoldersMakesEachMissingFolderOnTheWay) {
  TempDir dir;
  // A trailing separator is accepted.
  EXPECT_TRUE(CreateFolders(dir.Path("a/b/c/")));
  EXPECT_TRUE(IsDirectory(dir.Path("a/b/c")));
  // Folders that already exist are no failure.
  EXPECT_TRUE(CreateFolders(dir.Path("a/b")));
  dir.Write("a/file", "");
  // A file in the way makes the call fail, and nothing is made below it.
  EXPECT_FALSE(CreateFolders(dir.Path("a/file/d")));
  EXPECT_FALSE(IsDirectory(dir.Path("a/file/d")));
}

}  // namespace
}  // namespace vornel
