#include <gtest/gtest.h>

#include "formats/label_list.h"
#include "temp_dir.h"
#include "text/error.h"

namespace vornel {
namespace {

using Lines = std::vector<std::string>;

TEST(LabelList, PathBesideTheObject) {
  EXPECT_EQ(LabelListPath("/p/demo.BIN"), "/p/demo.LST");
  EXPECT_EQ(LabelListPath("/p/x.y.bin"), "/p/x.y.LST");
  EXPECT_EQ(LabelListPath("/p/demo"), "/p/demo.LST");
  EXPECT_EQ(LabelListPath("/p.d/demo"), "/p.d/demo.LST");
}

TEST(LabelList, ItemsOfLines) {
  struct Case {
    const char* what;
    Lines lines;
    Lines items;
  };
  const Case cases[] = {
      {"offset text before the first '/', blanks kept", {"main:", " 0010 / code", "x"}, {"main: 0010 "}},
      {"only up to the first '/'", {"main:", "12/34/5"}, {"main:12"}},
      {"next line without '/' gives the label alone", {"main:", "0010"}, {"main:"}},
      {"a label on the last line is not offered", {"a:", "10/", "b:"}, {"a:10"}},
      {"a label line can carry the next label", {"a:", "b:", "20/"}, {"a:", "b:20"}},
      {"empty lines and lines not ending with ':' are ignored",
       {"", "/", "c: d", "/", "lbl :", "/x"},
       {"lbl :"}},
      {"one line", {"main:"}, {}},
      {"no lines", {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(LabelListItems(c.lines), c.items) << c.what;
}

TEST(LabelList, ReadsAllLineEndsUpToANul) {
  TempDir dir;
  using namespace std::string_literals;
  const std::string path = dir.Write("obj.LST", "main:\r\n0010/x\rsub:\n0020/\n\0late:\n1/"s);
  EXPECT_EQ(ReadLabelList(path), (Lines{"main:0010", "sub:0020"}));
}

TEST(LabelList, MissingFileIsTheFileOpenError) {
  TempDir dir;
  const std::string path = dir.Path("none.LST");
  try {
    (void)ReadLabelList(path);
    FAIL() << "no error";
  } catch (const VornelError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Cannot open file \"" + path + "\". ", 0), 0u) << e.what();
  }
}

}  // namespace
}  // namespace vornel
