/*
 * Tests two helpers: glob matching of paths against patterns, and a walk that sorts a folder's
 * files by kind. The glob table fixes that "*" and "?" stay within one path name, that "**" spans
 * folders, and that brackets are matched as plain characters. The walk test builds a small tree
 * and, off Windows, adds a link back up to its root. It checks that C sources, assembler files and
 * binaries come back per kind and sorted, that files of no listed kind are only counted, and that
 * a kind plus a name pattern narrows the result.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/temp_dir.h"
#include "project/file_kinds.h"
#include "text/glob.h"

namespace vornel {
namespace {

TEST(GlobMatch, StarsStayInOneNameAndDoubleStarsSpanFolders) {
  struct Row {
    const char* pattern;
    const char* path;
    bool matches;
  };
  const Row rows[] = {
      {"*.c", "a.c", true},          {"*.c", "a.h", false},        {"*.c", "src/a.c", false},
      {"src/*.c", "src/a.c", true},  {"src/*.c", "src/x/a.c", false}, {"src/**/*.c", "src/a.c", true},
      {"src/**/*.c", "src/x/y/a.c", true}, {"src/**/*.c", "lib/a.c", false}, {"**", "a/b/c", true},
      {"a?c.c", "abc.c", true},      {"a?c.c", "ac.c", false},     {"*a*b*", "xaybz", true},
      {"*a*b", "xaybz", false},      {"**/test_*", "t/test_a.c", true}, {"[ab].c", "[ab].c", true},
  };
  // The streamed pattern and path name the failing row, since one loop covers every case.
  for (const Row& row : rows) EXPECT_EQ(GlobMatch(row.pattern, row.path), row.matches) << row.pattern << " " << row.path;
}

TEST(FileKinds, AFolderGivesItsFilesByKindSortedAndCountsTheRest) {
  TempDir dir;
  std::filesystem::create_directories(dir.Path("src/b/c"));
  for (const char* name : {"src/z.c", "src/b/a.c", "src/b/c/x.s", "src/b/c/x.BIN", "src/b/a.h", "src/b/notes.txt"})
    dir.Write(name, "");
  // A link to a folder above would make the walk endless if it were followed.
  // (On Windows a link needs a privilege most users lack: the rest is checked.)
#ifndef _WIN32
  std::filesystem::create_directory_symlink(dir.Path("src"), dir.Path("src/b/loop"));
#endif
  const KindListing all = FilesOfKindBelow(dir.Path("src"), std::nullopt);
  EXPECT_EQ(all.files.at(nkCSources), (std::vector<std::string>{dir.Path("src/b/a.c"), dir.Path("src/z.c")}));
  EXPECT_EQ(all.files.at(nkAssmSources), std::vector<std::string>{dir.Path("src/b/c/x.s")});
  // The upper-case ".BIN" extension still lands among the binaries.
  EXPECT_EQ(all.files.at(nkBinaries), std::vector<std::string>{dir.Path("src/b/c/x.BIN")});
  EXPECT_EQ(all.otherKind, 2u);  // a.h, notes.txt
  // With a kind and the pattern "z*", z.c is kept and b/a.c is dropped, and kinds other than the
  // one asked for get no entry at all.
  const KindListing cOnly = FilesOfKindBelow(dir.Path("src"), nkCSources, "z*");
  EXPECT_EQ(cOnly.files.at(nkCSources), std::vector<std::string>{dir.Path("src/z.c")});
  EXPECT_EQ(cOnly.files.count(nkBinaries), 0u);
}

}  // namespace
}  // namespace vornel
