/*
 * Tests the label list kept beside an object file. It checks how its path is made, how each label
 * line pairs with the offset on the next line to form an item, and how a file is read with any
 * line ends up to a NUL. It also checks the limits on items and on bytes read, and that an
 * object's labels follow changes to its list file.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "formats/label_list.h"
#include "temp_dir.h"
#include "text/error.h"

namespace vornel {
namespace {

using Lines = std::vector<std::string>;

TEST(LabelList, PathBesideTheObject) {
  // The extension is replaced by upper-case LST whatever its case; only the last dot in the file
  // name counts, so a dot in a folder name is not taken as an extension.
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
  // A label is a line ending with ':'; its item joins it to the next line's text up to the first
  // '/', or is the label alone when that line has no '/'; e.g. "a:", "b:", "20/" gives "a:" alone,
  // and "b:" is then itself read as a label.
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
  // CRLF, a lone CR and LF all end lines; the NUL ends the text, so "late:" never becomes an item.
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

// A list too long for a combo box is bounded in items and in bytes read, and
// says what it leaves out.
TEST(LabelList, ALongListIsCutAndSaysSo) {
  TempDir dir;
  std::string text;
  for (int i = 0; i < 5; ++i) text += "l" + std::to_string(i) + ":\n" + std::to_string(i) + "/\n";
  const std::string path = dir.Write("obj.LST", text);
  // With at most 2 items, the third entry counts the labels left out: 5 labels minus 2 shown gives
  // 3.
  EXPECT_EQ(ReadLabelList(path, 2), (Lines{"l0:0", "l1:1", MoreLabelsText(3)}));
  EXPECT_EQ(MoreLabelsText(3), "3 more not shown");
  // Cut after "l0:\n0/\nl1:\n1" (12 bytes): l1's offset line is read only up to the cut.
  EXPECT_EQ(ReadLabelList(path, 100, 12), (Lines{"l0:0", "l1:", LabelListCutText()}));
  EXPECT_EQ(LabelListCutText(), "labels after the first 64 MiB not shown");
}

// Selecting exports again reads an unchanged list once; a changed one anew.
TEST(LabelList, AnObjectsLabelsFollowTheirFile) {
  TempDir dir;
  const std::string object = dir.Write("obj.BIN", "");
  dir.Write("obj.LST", "a:\n1/\n");
  EXPECT_EQ(ReadObjectLabels(object), (Lines{"a:1"}));
  // The second call must give the same items while the file is unchanged.
  EXPECT_EQ(ReadObjectLabels(object), (Lines{"a:1"}));
  dir.Write("obj.LST", "a:\n1/\nb:\n2/\n");  // another size: another stamp
  EXPECT_EQ(ReadObjectLabels(object), (Lines{"a:1", "b:2"}));
  std::filesystem::remove(dir.Path("obj.LST"));
  // Once the list is gone, the earlier result is not returned: the missing file throws.
  EXPECT_THROW((void)ReadObjectLabels(object), VornelError);
}

}  // namespace
}  // namespace vornel
