/*
 * Tests how the object list a build leaves beside an assembler source becomes binaries in the
 * project tree. ObjectListItems takes a name and a configuration from each five-line block.
 * HarvestObjectList is given the build's log path and reads the list beside it. For each listed
 * name that is a regular file directly in the list's folder, it adds or refreshes one binary and
 * sets its configuration from the workspace's configuration list; every object it leaves out is
 * reported with a reason. Further tests check that objects which can no longer be taken leave the
 * project, that the process file writer repeats the folder check when it reads, and that a
 * missing, empty or unreadable list gives a warning or an error.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <unistd.h>
#include <sys/stat.h>

#include "project/workspace.h"
#include "temp_dir.h"
#include "text/error.h"
#include "formats/process_file.h"
#include "toolchain/object_list_harvest.h"
#include "posix_only.h"

namespace vornel {
namespace {

using Lines = std::vector<std::string>;

// name=config pairs, for readable expectations.
std::vector<std::string> Pairs(const std::vector<ObjectListItem>& items) {
  std::vector<std::string> out;
  for (const auto& item : items) out.push_back(item.name + "=" + item.config);
  return out;
}

TEST(ObjectListItems, FiveLineBlocks) {
  struct Case {
    const char* what;
    Lines lines;
    std::vector<std::string> items;
  };
  // A block is a line holding an unsigned decimal or $-hex number, one blank and the name; a line
  // that is exactly TAB then "Object"; any line; the configuration line, from which the text after
  // its first '=' is taken (or the whole line if it has no '='); and a fifth line that must exist.
  // In "a block may start inside another", block a takes "\tObject" as its configuration, and the
  // scan then starts block b at "1 b" anyway.
  const Case cases[] = {
      {"exactly five lines", {"0 alpha", "\tObject", "x", "Config=core1", "y"}, {"alpha=core1"}},
      {"without the fifth line", {"0 alpha", "\tObject", "x", "Config=core1"}, {}},
      {"blank after Object", {"0 alpha", "\tObject ", "x", "Config=core1", "y"}, {}},
      {"no TAB", {"0 alpha", "Object", "x", "Config=core1", "y"}, {}},
      {"other case", {"0 alpha", "\tobject", "x", "Config=core1", "y"}, {}},
      {"negative number", {"-1 alpha", "\tObject", "x", "Config=core1", "y"}, {}},
      {"a word", {"obj alpha", "\tObject", "x", "Config=core1", "y"}, {}},
      {"no blank", {"0", "\tObject", "x", "Config=core1", "y"}, {}},
      {"leading blank", {" 0 alpha", "\tObject", "x", "Config=core1", "y"}, {}},
      {"the name keeps its blanks, the number is only tested",
       {"3 my  object ", "\tObject", "x", "Config=core1", "y"},
       {"my  object =core1"}},
      {"hexadecimal number", {"$1F beta", "\tObject", "x", "Config=core2", "y"}, {"beta=core2"}},
      {"the text after the first '=', blanks kept", {"0 a", "\tObject", "x", "Config= core1=b", "y"}, {"a= core1=b"}},
      {"a line without '=' is the configuration", {"0 a", "\tObject", "x", "core1", "y"}, {"a=core1"}},
      {"other lines are ignored",
       {"Objects:", "", "0 a", "\tObject", "x", "Config=c0", "y", "end", "1 b", "\tObject", "x", "Config=c1", "y"},
       {"a=c0", "b=c1"}},
      {"a block may start inside another",
       {"0 a", "\tObject", "1 b", "\tObject", "x", "Config=c1", "y"},
       {"a=\tObject", "b=c1"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Pairs(ObjectListItems(c.lines)), c.items) << c.what;
}

class Harvest : public ::testing::Test {
 protected:
  // "core1" appears twice, at indexes 1 and 3, so the tests can show which match a name gets.
  void SetUp() override {
    m_ws.CreateProject(m_dir.Path("demo"), true);
    m_ws.CodeConfigList() = {"core0", "core1", "core2", "core1"};
    std::filesystem::create_directory(m_dir.Path("src"));
  }

  // An object list beside src/prog.assm; returns the log path the poll hands over.
  std::string WriteList(const std::string& text) {
    // The list is always src/prog.obj; the returned src/prog.log is the path HarvestObjectList is
    // handed, and the list is found beside it.
    m_dir.Write("src/prog.obj", text);
    return m_dir.Path("src/prog.log");
  }
  static std::string Block(const std::string& name, const std::string& config) {
    // Each block uses the number 0 and an empty fifth line, and puts the configuration after
    // "Config=", so the text passed in is taken whole, blanks included.
    return "0 " + name + "\n\tObject\nsize\nConfig=" + config + "\n\n";
  }
  // Walks the whole tree in order and collects the text of each binary node, which is its file
  // path.
  std::vector<std::string> BinaryTexts() const {
    std::vector<std::string> texts;
    for (int i = 0; i < m_ws.Tree().Count(); ++i)
      if (m_ws.Tree().NodeAt(i)->Kind() == nkBinary) texts.push_back(m_ws.Tree().NodeAt(i)->Text());
    return texts;
  }
  // Finds the binary node with this path, reaches its slot through the node's tag and returns the
  // slot's configuration index, or -1 when no binary has the path.
  int ConfigOf(const std::string& path) const {
    for (int i = 0; i < m_ws.Tree().Count(); ++i) {
      const TreeNode* node = m_ws.Tree().NodeAt(i);
      if (node->Kind() == nkBinary && node->Text() == path) return m_ws.Slots().At(node->Tag())->ConfigIndex();
    }
    return -1;
  }

  TempDir m_dir;
  Workspace m_ws;
};

TEST_F(Harvest, AddsEachListedObjectOnceWithItsConfiguration) {
  SKIP_ON_WINDOWS("file names that differ only in case");
  // Hand.BIN and hand.BIN differ only in case, and only lower.bin, not lower.BIN, exists. At 25
  // bytes each, the files give slot lengths such as the 4 checked below.
  for (const char* name : {"alpha.BIN", "my object.BIN", "gamma.BIN", "Hand.BIN", "hand.BIN", "lower.bin"})
    m_dir.Write(std::string("src/") + name, std::string(25, 'x'));
  // Added by hand before the run: the same path is not added again.
  m_ws.AddBinaries({m_dir.Path("src/Hand.BIN")});
  // Of the eight blocks, missing has no file, the second alpha repeats a name, Hand is already in
  // the project, and lower finds no .BIN file; that leaves 4 added: alpha, my object, gamma and
  // hand, whose "nothing" matches no configuration.
  const std::string log = WriteList(Block("alpha", "core1") + Block("my object", " core1") + Block("missing", "core1") +
                                    Block("gamma", "core2") + Block("alpha", "core2") + Block("Hand", "core2") +
                                    Block("hand", "nothing") + Block("lower", "core1"));

  const HarvestResult result = HarvestObjectList(m_ws, log);

  const std::string src = m_dir.Path("src/");
  EXPECT_EQ(result.added, 4);
  // Hand.BIN comes first because it was added by hand; the harvested files follow in list order.
  EXPECT_EQ(BinaryTexts(), (std::vector<std::string>{src + "Hand.BIN", src + "alpha.BIN", src + "my object.BIN",
                                                     src + "gamma.BIN", src + "hand.BIN"}));
  EXPECT_EQ(ConfigOf(src + "alpha.BIN"), 3);      // the last "core1"
  EXPECT_EQ(ConfigOf(src + "my object.BIN"), 0);  // " core1" matches nothing
  EXPECT_EQ(ConfigOf(src + "gamma.BIN"), 2);
  EXPECT_EQ(ConfigOf(src + "hand.BIN"), 0);
  EXPECT_EQ(m_ws.ObjectNames(), (std::vector<std::string>{"Hand", "alpha", "my object", "gamma", "hand"}));
  const TreeNode* binaries = m_ws.Tree().NodeAt(m_ws.Tree().FindCategory(nkBinaries));
  EXPECT_EQ(binaries->Child(2)->Text(), src + "my object.BIN");
  // For the 25-byte file, (25 + 72) / 32 = 3.03, rounded up to 4.
  EXPECT_EQ(m_ws.Slots().At(binaries->Child(2)->Tag())->Length(), 4u);
  // The slot's name is the name as listed, blanks included.
  EXPECT_EQ(m_ws.Slots().At(binaries->Child(2)->Tag())->Name(), "my object");
}

TEST_F(Harvest, AnObjectBuiltAgainIsRefreshedNotAddedAgain) {
  m_dir.Write("src/alpha.BIN", std::string(25, 'x'));
  const std::string log = WriteList(Block("alpha", "core1"));
  EXPECT_EQ(HarvestObjectList(m_ws, log).added, 1);
  // The file grows to 200 bytes, and the list now names alpha twice, with core2 first.
  m_dir.Write("src/alpha.BIN", std::string(200, 'x'));
  WriteList(Block("alpha", "core2") + Block("alpha", "core1"));
  // As when the project was opened before the object was built, with a configuration
  // name that the instruction sets lacked.
  TreeNode* node = m_ws.Tree().NodeAt(m_ws.Tree().FindCategory(nkBinaries))->Child(0);
  // Marked missing and given an unlisted configuration, so the refresh can be seen clearing both;
  // clearing the modified flag makes the check below show that the harvest set it.
  node->SetMissing(true);
  node->SetUnlistedConfig("gone");
  m_ws.ClearModified();

  const HarvestResult again = HarvestObjectList(m_ws, log);

  EXPECT_EQ(again.added, 0);
  EXPECT_EQ(again.refreshed, 1);
  EXPECT_EQ(BinaryTexts(), std::vector<std::string>{m_dir.Path("src/alpha.BIN")});
  EXPECT_EQ(ConfigOf(m_dir.Path("src/alpha.BIN")), 2);  // the first block naming it
  const TreeNode* binaries = m_ws.Tree().NodeAt(m_ws.Tree().FindCategory(nkBinaries));
  EXPECT_EQ(m_ws.Slots().At(binaries->Child(0)->Tag())->Length(), 9u);  // (200 + 72) / 32, rounded up
  EXPECT_FALSE(binaries->Child(0)->Missing());
  EXPECT_EQ(binaries->Child(0)->UnlistedConfig(), "");  // the new configuration is the one saved
  EXPECT_TRUE(m_ws.Modified());
  EXPECT_EQ(m_ws.ObjectNames(), std::vector<std::string>{"alpha"});
}

// An object that joined and is then replaced by a link out of its folder, a
// FIFO or a folder leaves the project; one that is only missing stays.
TEST_F(Harvest, AnObjectThatJoinedAndCanNoLongerBeTakenLeavesTheProject) {
  SKIP_ON_WINDOWS("symbolic links any user may make");
  // The link target lies outside src, the object list's folder.
  m_dir.Write("secret", "secret");
  const std::string log = WriteList(Block("alpha", "core1") + Block("beta", "core1") + Block("gamma", "core1") +
                                    Block("delta", "core1") + Block("keep", "core1"));
  for (const char* name : {"alpha", "beta", "gamma", "delta", "keep"}) m_dir.Write(std::string("src/") + name + ".BIN", "x");
  ASSERT_EQ(HarvestObjectList(m_ws, log).added, 5);
  const TreeNode* keep = m_ws.Tree().NodeAt(m_ws.Tree().FindCategory(nkBinaries))->Child(4);
  // Child gives a const node, so const_cast is needed to select it; keep comes after the three
  // that leave, so the check below shows their removal does not move the selection.
  m_ws.Tree().Select(const_cast<TreeNode*>(keep));

  std::filesystem::remove(m_dir.Path("src/alpha.BIN"));
  std::filesystem::create_symlink(m_dir.Path("secret"), m_dir.Path("src/alpha.BIN"));
  std::filesystem::remove(m_dir.Path("src/beta.BIN"));
  ASSERT_EQ(::mkfifo(m_dir.Path("src/beta.BIN").c_str(), 0644), 0);
  std::filesystem::remove(m_dir.Path("src/gamma.BIN"));
  std::filesystem::create_directory(m_dir.Path("src/gamma.BIN"));
  // In turn, alpha becomes a link out of the folder, beta a FIFO and gamma a folder, and delta is
  // simply deleted.
  std::filesystem::remove(m_dir.Path("src/delta.BIN"));

  const HarvestResult again = HarvestObjectList(m_ws, log);
  // Three of the four leave; delta, which is only missing, stays in the project with a warning.
  EXPECT_EQ(again.removed, 3);
  EXPECT_TRUE(again.incomplete);
  EXPECT_EQ(again.warnings,
            (std::vector<HarvestWarning>{
                {"alpha", "outside the object list's folder (a link to " + m_dir.Path("secret") + "); it leaves the project"},
                {"beta", "not a regular file; it leaves the project"},
                {"gamma", "a folder; it leaves the project"},
                {"delta", "missing"}}));
  EXPECT_EQ(BinaryTexts(), (std::vector<std::string>{m_dir.Path("src/delta.BIN"), m_dir.Path("src/keep.BIN")}));
  EXPECT_EQ(m_ws.ObjectNames(), (std::vector<std::string>{"delta", "keep"}));
  EXPECT_EQ(m_ws.Tree().Selected(), keep);  // the user's selection stays where it was
}

// The writer checks where it reads: without a harvest between, a link swapped
// in beside the ASSM source is not packed, whether or not its list is there;
// an object added by hand elsewhere is taken through its link.
TEST_F(Harvest, TheProcessFileTakesAHarvestedObjectOnlyFromItsListsFolder) {
  SKIP_ON_WINDOWS("symbolic links any user may make");
  m_dir.Write("secret", "SECRET");
  // An empty return means no source was refused.
  ASSERT_TRUE(m_ws.AddSources(nkAssmSources, {m_dir.Write("src/prog.asm", "nop\n")}).empty());
  const std::string log = WriteList(Block("alpha", "core1"));
  m_dir.Write("src/alpha.BIN", "alpha");
  ASSERT_EQ(HarvestObjectList(m_ws, log).added, 1);
  std::filesystem::create_directory(m_dir.Path("lib"));
  std::filesystem::create_symlink(m_dir.Path("secret"), m_dir.Path("lib/shared.BIN"));
  // This link, added by hand from lib, also leads to secret.
  ASSERT_TRUE(m_ws.AddBinaries({m_dir.Path("lib/shared.BIN")}).empty());
  std::filesystem::remove(m_dir.Path("src/alpha.BIN"));
  // alpha.BIN is replaced by a link only after the harvest, so the writer must check it again when
  // it reads.
  std::filesystem::create_symlink(m_dir.Path("secret"), m_dir.Path("src/alpha.BIN"));

  for (const bool listThere : {true, false}) {
    SCOPED_TRACE(listThere ? "list there" : "list gone");
    // The second pass deletes prog.obj, which shows the writer does not need the list to find the
    // folder alpha came from.
    if (!listThere) std::filesystem::remove(m_dir.Path("src/prog.obj"));
    // kLeaveOut writes the file and reports what it skipped; kRefuse, at the end of the loop,
    // writes nothing while an object is skipped.
    const ProcessFileResult result = CreateProjectProcessFile(m_ws, MissingObjects::kLeaveOut);
    ASSERT_TRUE(result.written) << result.reason;
    EXPECT_EQ(result.skipped, std::vector<std::string>{m_dir.Path("src/alpha.BIN")});
    EXPECT_EQ(result.skippedReasons,
              std::vector<std::string>{"outside the object list's folder (a link to " + m_dir.Path("secret") + ")"});
    // The hand-added link's bytes are there once; the harvested one's are not.
    const std::string image = Slurp(result.path);
    // When find equals rfind and is not npos, "SECRET" appears exactly once: from lib/shared.BIN,
    // through its link.
    EXPECT_EQ(image.find("SECRET"), image.rfind("SECRET"));
    EXPECT_NE(image.find("SECRET"), std::string::npos);
    EXPECT_FALSE(CreateProjectProcessFile(m_ws, MissingObjects::kRefuse).written);
  }
}

// An object with an empty name is an object, not the list.
TEST_F(Harvest, AnObjectWithAnEmptyNameIsNamedAsAnObject) {
  const std::string log = WriteList(Block("", "core1"));
  const HarvestResult result = HarvestObjectList(m_ws, log);
  ASSERT_EQ(result.warnings.size(), 1u);
  // A warning with an empty name that is not flagged as about the list is worded as an object
  // warning.
  EXPECT_EQ(HarvestWarningText(result.warnings[0], result.listPath), "object \"\" left out: missing");
}

TEST_F(Harvest, FirstObjectReplacesThePlaceholder) {
  m_dir.Write("src/alpha.BIN", "");
  // A new project holds a placeholder under each category; the first binary replaces the Binaries
  // placeholder, and the remaining five placeholders stay.
  EXPECT_EQ(HarvestObjectList(m_ws, WriteList(Block("alpha", "core2"))).added, 1);
  const TreeNode* binaries = m_ws.Tree().NodeAt(m_ws.Tree().FindCategory(nkBinaries));
  ASSERT_EQ(binaries->ChildCount(), 1);
  EXPECT_EQ(binaries->Child(0)->Kind(), nkBinary);
  EXPECT_EQ(m_ws.Tree().CountKind(nkEmpty), 5);  // the other categories keep theirs
}

TEST_F(Harvest, NothingButAWarningForAMissingListOrNoCategory) {
  m_dir.Write("src/alpha.BIN", "");
  // With no prog.obj, the single warning has an empty name and is flagged as about the list;
  // alpha.BIN is not added even though it exists, and incomplete stays false.
  const HarvestResult missing = HarvestObjectList(m_ws, m_dir.Path("src/prog.log"));
  EXPECT_EQ(missing.added, 0);
  EXPECT_EQ(missing.warnings, (std::vector<HarvestWarning>{{"", "missing", true}}));
  EXPECT_FALSE(missing.incomplete);
  EXPECT_EQ(BinaryTexts(), std::vector<std::string>{});

  const std::string log = WriteList(Block("alpha", "core1"));
  // After ClearProject there is no Binaries category, so nothing is added and the tree stays
  // empty.
  m_ws.ClearProject();
  EXPECT_EQ(HarvestObjectList(m_ws, log).added, 0);
  EXPECT_EQ(m_ws.Tree().Count(), 0);
}

// Every object the list names either joins or is named with the reason, and
// only files inside the list's folder join.
TEST_F(Harvest, EachLeftOutObjectIsNamedWithItsReason) {
  SKIP_ON_WINDOWS("a FIFO and symbolic links");
  const std::string src = m_dir.Path("src/");
  m_dir.Write("outside.BIN", "secret");
  m_dir.Write("src/good.BIN", "good");
  std::filesystem::create_directory(m_dir.Path("src/sub"));
  m_dir.Write("src/sub/deep.BIN", "deep");
  ASSERT_EQ(::mkfifo((src + "fifo.BIN").c_str(), 0644), 0);
  std::filesystem::create_directory(src + "folder.BIN");
  std::filesystem::create_symlink(m_dir.Path("outside.BIN"), src + "leaves.BIN");
  std::filesystem::create_symlink("/dev/zero", src + "zero.BIN");
  // The relative target resolves from src and stays inside it; a plain name check alone would not
  // accept it.
  std::filesystem::create_symlink("sub/deep.BIN", src + "inside.BIN");
  std::filesystem::create_symlink("nothing-here", src + "dangling.BIN");
  m_dir.Write(".BIN", "");  // what "." and ".." would name, were they allowed
  m_dir.Write("src/...BIN", "");
  const struct {
    std::string name;
    std::string reason;  // empty: joins
  } cases[] = {
      {"good", ""},
      {"inside", ""},  // a link that stays in the folder
      {"../outside", "outside the object list's folder"},
      {"sub/deep", "outside the object list's folder"},  // a plain name only
      {m_dir.Path("outside"), "outside the object list's folder"},
      {".", "outside the object list's folder"},
      {"..", "outside the object list's folder"},
      {"leaves", "outside the object list's folder (a link to " + m_dir.Path("outside.BIN") + ")"},
      {"zero", "outside the object list's folder (a link to /dev/zero)"},
      {"fifo", "not a regular file"},
      {"folder", "a folder"},
      {"gone", "missing"},
      {"dangling", "missing (a link to nothing-here)"},
  };
  std::string list;
  std::vector<HarvestWarning> expected;
  // One block per case; only cases with a reason expect a warning, in list order.
  for (const auto& c : cases) {
    list += Block(c.name, "core1");
    if (!c.reason.empty()) expected.push_back({c.name, c.reason});
  }
  const HarvestResult result = HarvestObjectList(m_ws, WriteList(list));

  EXPECT_EQ(result.warnings, expected);
  EXPECT_TRUE(result.incomplete);
  EXPECT_EQ(BinaryTexts(), (std::vector<std::string>{src + "good.BIN", src + "inside.BIN"}));
  // expected[4] is the ".." case, the fifth with a reason, worded as object "name" left out:
  // reason.
  EXPECT_EQ(HarvestWarningText(expected[4], result.listPath), "object \"..\" left out: outside the object list's folder");
}

TEST_F(Harvest, AListThatCannotBeReadIsTheFileOpenError) {
  SKIP_ON_WINDOWS("a FIFO");
  m_dir.Write("src/alpha.BIN", "");
  // A FIFO would block a plain read until a writer comes.
  ASSERT_EQ(::mkfifo(m_dir.Path("src/prog.obj").c_str(), 0600), 0);
  try {
    (void)HarvestObjectList(m_ws, m_dir.Path("src/prog.log"));
    FAIL() << "no error";
  } catch (const VornelError& e) {
    // The list itself cannot be read, so this is an error rather than a warning, and nothing is
    // added.
    EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + m_dir.Path("src/prog.obj") + "\". Not a regular file");
  }
  EXPECT_EQ(BinaryTexts(), std::vector<std::string>{});
}

TEST_F(Harvest, AnObjectTheProjectFileCannotStoreIsRefused) {
  SKIP_ON_WINDOWS("a file name holding '|'");
  m_dir.Write("src/a|b.BIN", "");
  // '|' cannot be stored in the project file, so the path goes to refused instead of to the
  // warnings, and the result is still incomplete.
  const HarvestResult result = HarvestObjectList(m_ws, WriteList(Block("a|b", "core1")));
  EXPECT_EQ(result.added, 0);
  EXPECT_EQ(result.refused, std::vector<std::string>{m_dir.Path("src/a|b.BIN")});
  EXPECT_TRUE(result.incomplete);
  EXPECT_EQ(BinaryTexts(), std::vector<std::string>{});
}

TEST_F(Harvest, AnUnreadableObjectIsNamedWithTheSystemsReason) {
  m_dir.Write("src/locked.BIN", "x");
  ::chmod(m_dir.Path("src/locked.BIN").c_str(), 0);
  // Permissions do not stop root, so the test cannot make the file unreadable.
  if (::access(m_dir.Path("src/locked.BIN").c_str(), R_OK) == 0) GTEST_SKIP() << "root reads any file";
  const HarvestResult result = HarvestObjectList(m_ws, WriteList(Block("locked", "core1")));
  // The reason is "cannot be read: " followed by the system's message.
  EXPECT_EQ(result.warnings, (std::vector<HarvestWarning>{{"locked", "cannot be read: Permission denied"}}));
}

TEST_F(Harvest, AListThatIsAFolderOrNamesNothingIsAWarning) {
  m_dir.Write("src/alpha.BIN", "");
  const std::string log = m_dir.Path("src/prog.log");
  const std::string list = m_dir.Path("src/prog.obj");
  // A list that is a folder makes the result incomplete; an empty list, or one whose only block
  // lacks the TAB before Object, names no object and is not incomplete.
  const struct {
    const char* what;
    std::function<void()> make;
    std::string reason;
    bool incomplete;
  } cases[] = {
      {"folder", [&] { std::filesystem::create_directory(list); }, "a folder", true},
      {"empty", [&] { m_dir.Write("src/prog.obj", ""); }, "names no object", false},
      {"no block", [&] { m_dir.Write("src/prog.obj", "0 alpha\nObject\n\n\n\n"); }, "names no object", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the previous case's list, whether a file or an empty folder; if there is nothing to
    // remove, remove returns false without error.
    std::filesystem::remove(list);
    c.make();
    const HarvestResult result = HarvestObjectList(m_ws, log);
    EXPECT_EQ(result.warnings, (std::vector<HarvestWarning>{{"", c.reason, true}}));
    EXPECT_EQ(HarvestWarningText(result.warnings.at(0), result.listPath),
              "object list \"" + list + "\": " + c.reason);
    EXPECT_EQ(result.incomplete, c.incomplete);
    EXPECT_EQ(BinaryTexts(), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace vornel
