/*
 * Checks how a project is saved to its .project file and opened again: the [Global Settings]
 * fields in the form each is stored in, the file sections of each category with their code
 * configurations, binary objects with their slot descriptors, exports, imports, build options and
 * exclusion. Opening rebuilds the workspace's tree, slots and settings. It clamps or defaults each
 * field, marks missing files and keeps entries it cannot read, so that a save writes them back.
 * Saves write through ProfileFile and AtomicFile. A refused value stops the save after the keys
 * already written, and a failed write leaves the old file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "formats/project_file.h"
#include "platform/atomic_file.h"
#include "project/source_panel.h"
#include "project/binary_panel.h"
#include "project/entries.h"
#include "project/workspace.h"
#include "temp_dir.h"
#include "text/error.h"
#include "posix_only.h"

namespace vornel {
namespace {


// The message of the VornelError that action throws; empty when none.
template <typename Action>
std::string ErrorOf(Action action) {
  // Exceptions that are not VornelError are not caught here, so they still fail the test.
  try {
    action();
  } catch (const VornelError& e) {
    return e.what();
  }
  return {};
}

// Each node as "text kind tag", in tree order.
std::vector<std::string> TreeLines(const Workspace& ws) {
  std::vector<std::string> lines;
  for (int i = 0; i < ws.Tree().Count(); ++i) {
    const TreeNode* node = ws.Tree().NodeAt(i);
    lines.push_back(node->Text() + " " + std::to_string(node->Kind()) + " " + std::to_string(node->Tag()));
  }
  return lines;
}

// A new project has the root and six categories, each holding one placeholder "empty" child of
// kind -1. The categories have kinds 1 to 6.
const std::vector<std::string> kEmptyCategories = {
    "C-sources 1 -1",           "empty -1 -1", "LLVM 2 -1",  "empty -1 -1", "ASSM sources 3 -1",  "empty -1 -1",
    "Binary files 4 -1",        "empty -1 -1", "Exported procedures 5 -1", "empty -1 -1",
    "Imported procedures 6 -1", "empty -1 -1"};

// The root node has kind 0 and tag -1.
std::vector<std::string> WithRoot(const std::string& root, std::vector<std::string> rest) {
  rest.insert(rest.begin(), root + " 0 -1");
  return rest;
}

// A new project "demo" whose folder is a temporary folder, with three code
// configurations.
class ProjectFileTest : public ::testing::Test {
 protected:
  ProjectFileTest() {
    // Creating the project at the path "demo" makes the temporary folder the project folder and
    // demo.project the project file.
    ws.CreateProject(dir.Path("demo"), false);
    // "risc" appears at index 0 and again at index 2. Several cases depend on which of the two a
    // name lookup returns.
    ws.CodeConfigList() = {"risc", "dsp", "risc"};
  }

  std::string Path() const { return dir.Path("demo.project"); }

  // The value lines of one section of the saved file, without line ends.
  std::vector<std::string> SectionLines(const std::string& section) const {
    // Lines are split on LF, and a CR left at the end is dropped, so the helper reads CRLF and LF
    // files alike.
    std::istringstream in(Slurp(Path()));
    std::vector<std::string> lines;
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty() && line.front() == '[') {
        // The header has to match exactly, case included. Lines before the first header belong to
        // no section and are not collected.
        inside = line == "[" + section + "]";
        continue;
      }
      if (inside) lines.push_back(line);
    }
    return lines;
  }

  TempDir dir;
  Workspace ws;
};

TEST_F(ProjectFileTest, SavesTheSettingsInTheirOrderAndFormsAsANewFile) {
  ProcessSettings& s = ws.Settings();
  s.taskId = "1a";
  s.entryOffset = "123456789ABC";  // only the low 32 bits are kept
  s.maxMemory = "$10";
  s.cpl = "7";             // typed, not yet corrected: saved as typed
  s.systemQueue = "abc";   // not an integer: the lower bound
  s.stacks[1] = "4096";
  s.flags[2] = false;
  s.entrySelector = -1;
  // The file path is the project folder, plus the process name, plus ".project".
  EXPECT_EQ(ProjectFilePath(ws), Path());
  SaveProject(ws);
  // Traced: "1a" in hexadecimal gives Task ID 26. The low 32 bits of 0x123456789ABC are
  // 0x56789ABC, which is 1450744508. "$10" is 16. "abc" gives the queue minimum 8. flags[2] is
  // Interrupt enable, written as 0. The keys appear in a fixed order from Name down to Stack 3.
  EXPECT_EQ(Slurp(Path()),
            "[Global Settings]\r\nName=demo\r\nProcess CPL=7\r\nTask ID=26\r\nMessage processing=1\r\n"
            "Process switch=1\r\nInterrupt enable=0\r\nSystem errors=1\r\nEntry selector=-1\r\n"
            "Entry offset=1450744508\r\nMax memory=16\r\nMax objects=1024\r\nSystem stack=8192\r\n"
            "Process timer=1000\r\nSystem queue=8\r\nRegular queue=8\r\nStack 0=1024\r\nStack 1=4096\r\n"
            "Stack 2=1024\r\nStack 3=1024\r\n");

  // Negative 32-bit values, and the entry offset that the Part's example names.
  s.taskId = "FFFFFFFF";
  s.entryOffset = "123";
  SaveProject(ws);
  // Index 2 of the section is Task ID and index 8 is Entry offset, counting from Name at 0.
  const auto global = SectionLines("Global Settings");
  // FFFFFFFF is written as a signed 32-bit number, so it becomes -1.
  EXPECT_EQ(global[2], "Task ID=-1");
  // Hexadecimal 123 is 291.
  EXPECT_EQ(global[8], "Entry offset=291");
}

// The file holds numbers, and opening turns each one back into its field's text form. Task ID
// becomes upper-case hex padded to 4 digits (26 gives 001A) but is never cut. Entry offset is
// padded to 10 digits. CPL, the queues and the stacks are clamped into their ranges. A missing or
// unreadable number gives the field's default. A missing Name gives the file's name, and an empty
// Name stays empty.
TEST_F(ProjectFileTest, OpensEachSettingInItsFormWithDefaultsAndClamps) {
  const struct {
    const char* name;
    const char* lines;  // of [Global Settings]
    std::function<std::string(const ProcessSettings&)> field;
    std::string expected;
  } cases[] = {
      {"task id", "Task ID=26", [](auto& s) { return s.taskId; }, "001A"},
      {"task id -1", "Task ID=-1", [](auto& s) { return s.taskId; }, "FFFFFFFF"},
      {"task id hex", "Task ID=$10000", [](auto& s) { return s.taskId; }, "10000"},
      {"task id missing", "", [](auto& s) { return s.taskId; }, "0000"},
      {"entry offset", "Entry offset=291", [](auto& s) { return s.entryOffset; }, "0000000123"},
      {"entry offset -1", "Entry offset=-1", [](auto& s) { return s.entryOffset; }, "00FFFFFFFF"},
      {"entry offset word", "Entry offset=abc", [](auto& s) { return s.entryOffset; }, "0000000000"},
      {"cpl high", "Process CPL=7", [](auto& s) { return s.cpl; }, "3"},
      {"cpl low", "Process CPL=-2", [](auto& s) { return s.cpl; }, "0"},
      {"system queue low", "System queue=2", [](auto& s) { return s.systemQueue; }, "8"},
      {"regular queue high", "Regular queue=5000", [](auto& s) { return s.regularQueue; }, "1024"},
      {"stack high", "Stack 2=5000000", [](auto& s) { return s.stacks[2]; }, "1048576"},
      {"stack kept", "Stack 3=4096", [](auto& s) { return s.stacks[3]; }, "4096"},
      {"stack missing", "", [](auto& s) { return s.stacks[0]; }, "1024"},
      {"max memory word", "Max memory=abc", [](auto& s) { return s.maxMemory; }, "1073741824"},
      {"max memory hex", "Max memory=0x20", [](auto& s) { return s.maxMemory; }, "32"},
      {"max objects blanks", "Max objects= 77 ", [](auto& s) { return s.maxObjects; }, "77"},
      {"system stack missing", "", [](auto& s) { return s.systemStack; }, "8192"},
      {"timer empty", "Process timer=", [](auto& s) { return s.timer; }, "1000"},
      {"name", "Name=other", [](auto& s) { return s.processName; }, "other"},
      {"name missing", "", [](auto& s) { return s.processName; }, "demo"},
      {"name empty", "Name=", [](auto& s) { return s.processName; }, ""},
  };
  for (const auto& c : cases) {
    // LF line ends are enough, and each case opens into a fresh Workspace, so nothing carries over
    // from the case before.
    dir.Write("demo.project", std::string("[Global Settings]\n") + c.lines + "\n");
    Workspace opened;
    OpenProject(opened, Path());
    EXPECT_EQ(c.field(opened.Settings()), c.expected) << c.name;
  }

  // The flags are, in save order, Message processing, Process switch, Interrupt enable and System
  // errors. A missing key or a value that is not a number ("yes") gives true, any non-zero number
  // gives true, and "$0" is a hexadecimal zero. Key names ignore case.
  const struct {
    const char* lines;
    std::array<bool, 4> expected;
  } flagCases[] = {
      {"", {true, true, true, true}},
      {"Message processing=0\nSystem errors=0", {false, true, true, false}},
      {"Process switch=yes\nInterrupt enable=-1", {true, true, true, true}},
      {"INTERRUPT ENABLE=0\nProcess switch=$0", {true, false, false, true}},
  };
  for (const auto& c : flagCases) {
    dir.Write("demo.project", std::string("[Global Settings]\n") + c.lines + "\n");
    Workspace opened;
    OpenProject(opened, Path());
    EXPECT_EQ(opened.Settings().flags, c.expected) << c.lines;
  }
}

TEST_F(ProjectFileTest, OpeningAMissingFileGivesAnEmptyProjectNamedAfterIt) {
  const std::string path = dir.Path("gone/Thing.v1.project");
  ws.RecentList() = {"/p/a.project"};
  // An export is added first so that the check after the open can show the export list was
  // cleared.
  AddExportClick(ws);
  OpenProject(ws, path);
  // The project folder comes from the given path even though the path does not exist, and the name
  // is the file name without the final ".project", here "Thing.v1".
  EXPECT_EQ(ws.ProjectDir(), dir.Path("gone/"));
  EXPECT_EQ(TreeLines(ws), WithRoot("Thing.v1", kEmptyCategories));
  EXPECT_TRUE(ws.ExportList().empty());
  EXPECT_TRUE(ws.ObjectNames().empty());
  const ProcessSettings& s = ws.Settings();
  EXPECT_EQ(s.processName, "Thing.v1");
  EXPECT_EQ(s.cpl, "0");
  EXPECT_EQ(s.taskId, "0000");
  EXPECT_EQ(s.entryOffset, "0000000000");
  EXPECT_EQ(s.maxMemory, "1073741824");
  EXPECT_EQ(s.timer, "1000");
  EXPECT_EQ(s.systemQueue, "8");
  EXPECT_EQ(s.entrySelector, -1);
  EXPECT_EQ(ws.RecentList(), (std::vector<std::string>{"/p/a.project", path}));
  EXPECT_EQ(ws.Tree().Selected(), nullptr);
  // Opening a missing file adds it to the recent list but does not create it.
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(ProjectFileTest, TheRecentListGrowsOncePerExactPath) {
  const std::string a = dir.Path("a.project");
  const std::string upper = dir.Path("A.project");
  OpenProject(ws, a);
  OpenProject(ws, upper);
  OpenProject(ws, a);
  OpenProject(ws, upper);
  // Paths are compared exactly, so two paths that differ only in case are both kept, and a repeat
  // of either adds nothing.
  EXPECT_EQ(ws.RecentList(), (std::vector<std::string>{a, upper}));
}

// A hand-written entry without its "|" or without a path drops nothing: the
// sources after it are read, it is named, and a save writes every one back.
TEST_F(ProjectFileTest, UnreadableEntriesAreKeptAcrossOpenAndSave) {
  for (const char* file : {"hello.c", "later.c", "x.BIN"}) dir.Write(file, "x");
  dir.Write("demo.project", "[Global Settings]\nName=demo\n[C-sources]\nFile0=hello.c\nFile1=|dsp\nFile2=later.c|dsp\n"
                            "[Binary]\nObject0=x.BIN\nObject1=\n");
  // A C-source without "|" is taken with no configuration, while a binary without one is given the
  // first configuration. An entry with no path is kept aside, as it is.
  const std::vector<std::string> warnings{"[C-sources] File0=hello.c: no configuration; taken with none",
                                          "[C-sources] File1=|dsp: no file; kept as it is",
                                          "[Binary] Object0=x.BIN: no configuration; taken with the first",
                                          "[Binary] Object1=: no file; kept as it is"};
  OpenProject(ws, Path());
  EXPECT_EQ(ws.OpenWarnings(), warnings);
  const auto tree = TreeLines(ws);
  // Only hello.c and later.c become tree nodes. File1, which has no file, does not.
  EXPECT_EQ(ws.Tree().CountKind(nkCSource), 2);
  EXPECT_EQ(ws.Tree().CountKind(nkBinary), 1);

  SaveProject(ws);
  std::string saved = Slurp(Path());
  std::erase(saved, '\r');
  // After the save, the read entries come first and the kept ones follow, numbered on: later.c is
  // now File1 and "|dsp" is File2. hello.c has gained its "|", and the object has gained its name,
  // taken from the file name without ".BIN", and the first configuration, "risc".
  for (const char* line : {"\nFile0=hello.c|\n", "\nFile1=later.c|dsp\n", "\nFile2=|dsp\n", "\nObject0=x.BIN|x|risc\n",
                           "\nObject1=\n"})
    EXPECT_NE(saved.find(line), std::string::npos) << line << " in\n" << saved;
  Workspace again;
  again.CodeConfigList() = ws.CodeConfigList();
  OpenProject(again, Path());
  EXPECT_EQ(TreeLines(again), tree);
  // Only the two kept entries still warn when the file is opened again.
  EXPECT_EQ(again.OpenWarnings().size(), 2u);  // hello.c and x.BIN have their "|" now
  EXPECT_EQ(again.KeptEntries().size(), 2u);
}

// Each section is read from key 0 up and stops at the first number that is missing, so Object6
// (after the missing Object5) and Export 2 (after the missing Export 1) are never read. Entries
// whose file is gone still become nodes, marked missing.
TEST_F(ProjectFileTest, EachSectionStopsAtItsFirstMissingKeyAndKeepsWhatItCannotRead) {
  SKIP_ON_WINDOWS("a file name holding '|'");
  const std::string a = dir.Write("a.c", "int a;");
  const std::string b = dir.Write("b.c", "int b;");
  const std::string ll = dir.Write("a.ll", "");
  const std::string asmFile = dir.Write("a|b.asm", "");
  const std::string bin1 = dir.Write("one.BIN", std::string(25, 'x'));
  const std::string bin2 = dir.Write("two.x.BIN", "");
  const std::string missing = dir.Path("missing.c");
  dir.Write("demo.project",
            "[C-sources]\nFile0=" + a + "|dsp\nFile1=" + missing + "|risc\nFile2=" + a + "|\nFile3=" + b +
            "\nFile4=" + a + "|risc\n"  // no "|": taken without configuration
            "[LLVM files]\nFile0=" + ll + "|risc\nFile1=" + missing + "|\nFile2=" + ll + "|\nFile3=|x\nFile4=" + ll +
            "|\n"  // an empty path is kept as it is
            "[ASSM files]\nFile0=" + asmFile + "\nFile1=" + missing + "\nFile2=" + asmFile + "\nFile3=\nFile4=" + asmFile +
            "\n"
            "[Binary]\nObject0=" + bin1 + "|renamed|dsp\nObject1=" + bin2 + "|risc\nObject2=" + bin1 +
            "|x|gone\nObject3=" + missing + "|x|risc\nObject4=" + bin1 + "|" + std::string("\0x", 2) +
            "|risc\nObject6=" + bin1 + "|x|\n"
            "[Exported procedures]\nExport 0=main:1A0:0:84\nExport 2=late:0:0:0\n"
            "[Imported procedures]\nImport 0=\nImport 1=sys:open\n"
            "[Global Settings]\nEntry selector=2\n");
  OpenProject(ws, Path());
  // C-source tags are the indexes of their configurations. "dsp" is 1 and "risc" is 2, the last of
  // the two equal names. An empty or missing configuration gives -1. Binary tags are slot numbers,
  // counting up from 0.
  EXPECT_EQ(TreeLines(ws), WithRoot("demo", {"C-sources 1 -1",
                                             a + " 10 1",  // configuration restored by name
                                             missing + " 10 2",
                                             a + " 10 -1",
                                             b + " 10 -1",
                                             a + " 10 2",
                                             "LLVM 2 -1",
                                             ll + " 20 2",  // the last equal name
                                             missing + " 20 -1",
                                             ll + " 20 -1",
                                             ll + " 20 -1",
                                             "ASSM sources 3 -1",
                                             asmFile + " 30 -1",
                                             missing + " 30 -1",
                                             asmFile + " 30 -1",
                                             asmFile + " 30 -1",
                                             "Binary files 4 -1",
                                             bin1 + " 40 0",
                                             bin2 + " 40 1",
                                             bin1 + " 40 2",
                                             missing + " 40 3",
                                             bin1 + " 40 4",
                                             "Exported procedures 5 -1",
                                             "Export 0 50 -1",
                                             "Imported procedures 6 -1",
                                             "Import 0 60 -1",  // an empty value is a nameless entry
                                             "Import 1 60 -1"}));
  // Only the nodes whose files are gone are marked.
  std::vector<int> marked;
  for (int i = 0; i < ws.Tree().Count(); ++i) {
    if (ws.Tree().NodeAt(i)->Missing()) marked.push_back(i);
  }
  // These are the rows of missing.c under C-sources, LLVM and ASSM, and of the missing object
  // under Binary files, counting the root as row 0.
  EXPECT_EQ(marked, (std::vector<int>{3, 9, 14, 21}));
  // Row 20 is Object2, whose configuration "gone" is not in the list. The name is kept on the node
  // so that a save writes it back.
  EXPECT_EQ(ws.Tree().NodeAt(20)->UnlistedConfig(), "gone");  // kept to be saved back
  EXPECT_EQ(ws.Tree().CountMissing(), 4);
  EXPECT_EQ(ws.ExportList(), std::vector<std::string>{"main:1A0:0:84"});
  // "Import 0" has an empty value, and it still becomes an entry, unlike the empty file entries,
  // which are kept aside.
  EXPECT_EQ(ws.ImportList(), (std::vector<std::string>{"", "sys:open"}));
  EXPECT_EQ(ws.OpenWarnings(), (std::vector<std::string>{"[C-sources] File3=" + b + ": no configuration; taken with none",
                                                          "[LLVM files] File3=|x: no file; kept as it is",
                                                          "[ASSM files] File3=: no file; kept as it is"}));

  // The selectors name objects after their files; a descriptor takes the saved name where the
  // value has one (up to a NUL byte, where the name's field ends). The configuration is found by name (0 when gone); a missing file has length 0.
  EXPECT_EQ(ws.ObjectNames(), (std::vector<std::string>{"one", "two.x", "one", "missing", "one"}));
  const struct {
    int slot;
    const char* name;
    std::uint32_t length;
    int config;
  } objects[] = {{0, "renamed", 4, 1}, {1, "two.x", 3, 2}, {2, "x", 4, 0}, {3, "x", 0, 2}, {4, "one", 4, 2}};
  for (const auto& o : objects) {
    const ObjectDescriptor* d = ws.Slots().At(o.slot);
    ASSERT_NE(d, nullptr) << o.slot;
    EXPECT_EQ(d->Name(), o.name) << o.slot;
    EXPECT_EQ(d->Length(), o.length) << o.slot;
    EXPECT_EQ(d->ConfigIndex(), o.config) << o.slot;
  }
  EXPECT_EQ(ws.Settings().entrySelector, 2);
  // The count of missing nodes is what MissingFilesText reports.
  EXPECT_EQ(MissingFilesText(4), "4 files of the project were not found; they are marked in the tree");
}

TEST_F(ProjectFileTest, MissingEntriesAndUnlistedConfigurationsAreSavedBack) {
  const std::string a = dir.Write("a.c", "");
  const std::string bin = dir.Write("b.BIN", "");
  const std::string gone = dir.Path("gone.c");
  // gone.c names the configuration CORE9, which is not listed on this machine, and "a|" names no
  // configuration at all. Every line must come back byte for byte.
  const std::vector<std::string> sources = {"File0=" + gone + "|CORE9", "File1=" + a + "|dsp", "File2=" + a + "|"};
  const std::vector<std::string> objects = {"Object0=" + dir.Path("gone.BIN") + "|gone|CORE9",
                                            "Object1=" + bin + "|b|CORE9", "Object2=" + bin + "|b|risc"};
  std::string text = "[C-sources]\r\n";
  for (const auto& line : sources) text += line + "\r\n";
  text += "[Binary]\r\n";
  for (const auto& line : objects) text += line + "\r\n";
  dir.Write("demo.project", text);
  ws.CodeConfigList() = {"risc", "dsp"};  // this machine lacks CORE9
  OpenProject(ws, Path());
  // Row 2 is gone.c, whose unknown CORE9 is kept on the node. Row 3 named the listed "dsp", so
  // nothing needs to be kept for it.
  EXPECT_EQ(ws.Tree().NodeAt(2)->UnlistedConfig(), "CORE9");
  EXPECT_EQ(ws.Tree().NodeAt(3)->UnlistedConfig(), "");
  SaveProject(ws);
  EXPECT_EQ(SectionLines("C-sources"), sources);
  EXPECT_EQ(SectionLines("Binary"), objects);

  // A configuration the user picks replaces the kept name; a pick past the list changes nothing.
  ws.Tree().Select(ws.Tree().NodeAt(2));
  // Index 2 lies past the two-name list, so the pick is ignored and CORE9 stays. Index 0 then
  // picks "risc", which replaces CORE9 in the save.
  SourceConfigBoxChange(ws, 2);
  EXPECT_EQ(ws.Tree().NodeAt(2)->UnlistedConfig(), "CORE9");
  SourceConfigBoxChange(ws, 0);
  // One row past the category is the first object, so two rows past is the second one, Object1.
  TreeNode* object = ws.Tree().NodeAt(ws.Tree().FindCategory(nkBinaries) + 2);
  ws.Tree().Select(object);
  CodeConfigBoxChange(ws, 1);
  SaveProject(ws);
  EXPECT_EQ(SectionLines("C-sources")[0], "File0=" + gone + "|risc");
  EXPECT_EQ(SectionLines("Binary")[1], "Object1=" + bin + "|b|dsp");
}

TEST_F(ProjectFileTest, SourceConfigurationsOpenAsNoneWhenEmptyOrUnknown) {
  const std::string a = dir.Write("a.c", "");
  dir.Write("demo.project", "[C-sources]\nFile0=" + a + "|\nFile1=" + a + "|gone\nFile2=" + a + "|risc\n");
  // The empty first name must not match the empty configuration in "File0=a|". That entry and the
  // unknown "gone" both give -1, and only "risc" is found, at index 1.
  ws.CodeConfigList() = {"", "risc"};  // an ISET line without a name gives an empty one
  OpenProject(ws, Path());
  EXPECT_EQ(ws.Tree().NodeAt(2)->Tag(), -1);
  EXPECT_EQ(ws.Tree().NodeAt(3)->Tag(), -1);
  EXPECT_EQ(ws.Tree().NodeAt(4)->Tag(), 1);
}

TEST_F(ProjectFileTest, OpeningLeavesOldSlotsAndSelectsOnlyAnExistingObject) {
  const std::string bin = dir.Write("o.BIN", "");
  // The two objects added here take slots 0 and 1. Each open below adds two more objects, in the
  // slots that follow.
  ws.AddBinaries({bin, bin});
  const struct {
    const char* selector;
    int expected;
  } cases[] = {{"1", 1}, {"0", 0}, {"2", -1}, {"-1", -1}, {"x", -1}};
  int nextSlot = 2;
  for (const auto& c : cases) {
    dir.Write("demo.project", "[Binary]\nObject0=" + bin + "|o|\nObject1=" + bin + "|o|\n"
                              "[Global Settings]\nEntry selector=" + c.selector + "\n");
    OpenProject(ws, Path());
    EXPECT_EQ(ws.Settings().entrySelector, c.expected) << c.selector;
    // The replaced project's descriptors stay; the re-added objects take the next free slots.
    EXPECT_EQ(ws.Tree().NodeAt(8)->Tag(), nextSlot) << c.selector;
    EXPECT_EQ(ws.ObjectNames().size(), 2u);
    nextSlot += 2;
  }
}

TEST_F(ProjectFileTest, SavesFileNodesWithTheirConfigurations) {
  const std::string a = dir.Write("a.c", "");
  const std::string asmFile = dir.Write("a|odd.asm", "");
  const std::string bin = dir.Write("a.BIN", "");
  ws.AddSources(nkCSources, {a, a, a});
  // Tag 1 names "dsp" in the list {risc, dsp, risc}.
  ws.Tree().NodeAt(2)->SetTag(1);
  ws.Tree().NodeAt(3)->SetTag(7);  // beyond the list: no name
  ws.AddBinaries({bin, bin});
  ws.Tree().Select(ws.Tree().NodeAt(ws.Tree().FindCategory(nkBinaries) + 1));
  // These edits act on the selected first object: it is renamed and gets configuration index 2,
  // which is "risc".
  ObjNameEditChange(ws, "renamed");
  CodeConfigBoxChange(ws, 2);
  // As after the instruction sets lost configurations: beyond the list, no name.
  ws.Slots().At(ws.Tree().NodeAt(ws.Tree().FindCategory(nkBinaries) + 2)->Tag())->SetConfigIndex(9);
  TreeNode* assm = ws.Tree().NodeAt(ws.Tree().FindCategory(nkAssmSources));
  // The ASSM entries have no "|" field, so an assembler file whose name holds "|" can be saved as
  // it is.
  ws.Tree().AddChild(assm, asmFile)->SetKind(nkAssmSource);  // as an edit in place could make it
  SaveProject(ws);
  // Added from inside the project folder: stored relative to it.
  EXPECT_EQ(SectionLines("C-sources"), (std::vector<std::string>{"File0=a.c|dsp", "File1=a.c|", "File2=a.c|"}));
  EXPECT_EQ(SectionLines("ASSM files"), std::vector<std::string>{"File0=" + asmFile});
  EXPECT_EQ(SectionLines("Binary"),
            (std::vector<std::string>{"Object0=a.BIN|renamed|risc", "Object1=a.BIN|a|"}));
  const std::string text = Slurp(Path());
  // Categories with no entries write no section at all.
  for (const char* absent : {"[LLVM files]", "[Exported procedures]", "[Imported procedures]"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent;
}

// The default configuration is given to what is added; exclusion lives in a
// section of its own and follows the sources' paths, so it opens again.
TEST_F(ProjectFileTest, TheDefaultConfigurationAndExclusionSaveAndOpenAgain) {
  const std::string a = dir.Write("a.c", ""), b = dir.Write("b.c", ""), bin = dir.Write("a.BIN", "");
  const std::string boot = dir.Write("boot.asm", "");
  ProjectOptions options = ws.Options();
  options.defaultConfig = "dsp";
  ws.SetOptions(options);
  // Adding a.c twice is reported once, by its path relative to the project folder. The files that
  // are added get the default configuration, "dsp".
  ASSERT_EQ(ws.AddNewFiles(nkCSources, {a, b, a}).alreadyThere, std::vector<std::string>{"a.c"});
  ws.AddNewFiles(nkAssmSources, {boot});
  ws.AddBinaries({bin});
  // A name the list lacks is kept and saved as given.
  ws.AddNewFiles(nkCSources, {dir.Write("c.c", "")}, "vector");
  const auto sources = ws.Tree().NodesOfKind(IsExcludableKind);
  ASSERT_EQ(sources.size(), 4u);
  // In tree order the excludable nodes are a.c, b.c, c.c and boot.asm. Binaries cannot be
  // excluded, so only b.c and boot.asm count, and the call returns 2.
  EXPECT_EQ(ws.SetExcluded({sources[1], sources[3], ws.Tree().NodesOfKind(nkBinary)[0]}, true), 2u);
  SaveProject(ws);
  EXPECT_EQ(SectionLines("C-sources"), (std::vector<std::string>{"File0=a.c|dsp", "File1=b.c|dsp", "File2=c.c|vector"}));
  EXPECT_EQ(SectionLines("Binary"), std::vector<std::string>{"Object0=a.BIN|a|dsp"});
  EXPECT_EQ(SectionLines("Build options"), std::vector<std::string>{"Default configuration=dsp"});
  // Excluded paths from every category share one numbering, starting at File0.
  EXPECT_EQ(SectionLines("Excluded from build"), (std::vector<std::string>{"File0=b.c", "File1=boot.asm"}));

  Workspace opened;
  opened.CodeConfigList() = ws.CodeConfigList();
  ASSERT_TRUE(OpenProject(opened, Path()));
  EXPECT_EQ(opened.Options().defaultConfig, "dsp");
  std::vector<std::string> excluded;
  opened.Tree().ForEachNode([&](const TreeNode* node) {
    if (node->Excluded()) excluded.push_back(node->Text());
  });
  EXPECT_EQ(excluded, (std::vector<std::string>{"b.c", "boot.asm"}));

  // Back in the build and without a default: both keys go, and so does the section.
  ws.SetExcluded(ws.Tree().NodesOfKind(IsExcludableKind), false);
  options.defaultConfig.clear();
  ws.SetOptions(options);
  SaveProject(ws);
  const std::string text = Slurp(Path());
  EXPECT_EQ(text.find("Excluded"), std::string::npos);
  EXPECT_EQ(text.find("Build options"), std::string::npos);
}

TEST_F(ProjectFileTest, AnEmptyProcessNameIsRefusedAndNothingIsWritten) {
  ws.Settings().processName = "";
  // The empty name is refused before anything is written, so no file named ".project" is created.
  EXPECT_EQ(ErrorOf([&] { SaveProject(ws); }), "Name= \"\" cannot name a file: it is empty");
  EXPECT_FALSE(std::filesystem::exists(dir.Path(".project")));
}

TEST_F(ProjectFileTest, AFileThatCannotBeWrittenIsReportedAndNothingIsWritten) {
  ws.SetProjectDir(dir.Path("missing/"));
  // The reason in the message is the system's own error text.
  EXPECT_EQ(ErrorOf([&] { SaveProject(ws); }), "Unable to write to " + dir.Path("missing/demo.project") + ": No such file or directory");

  // A folder where the file should be.
  ws.SetProjectDir(dir.Dir());
  // A folder in the file's place makes the write fail, and the folder is left as it was.
  std::filesystem::create_directory(Path());
  EXPECT_EQ(ErrorOf([&] { SaveProject(ws); }), "Unable to write to " + Path() + ": Is a directory");
  EXPECT_TRUE(std::filesystem::is_directory(Path()));
}

TEST_F(ProjectFileTest, ANonIntegerDecimalFieldStopsTheSaveAfterTheKeysBeforeIt) {
  // The old file already holds Name, Max memory and Max objects, and an [Other] section.
  const std::string before = "[Global Settings]\r\nName=old\r\nMax memory=5\r\nMax objects=6\r\n[Other]\r\nk=v\r\n";
  dir.Write("demo.project", before);
  const std::string a = dir.Write("a.c", "");
  ws.AddSources(nkCSources, {a});
  ws.Settings().taskId = "1a";
  ws.Settings().maxObjects = "abc";
  EXPECT_EQ(ErrorOf([&] { SaveProject(ws); }), "Max objects count: 'abc' is not a valid integer value");
  // The save replaced the old Name and Max memory in place and added the keys it had reached so
  // far. When Max objects failed, that key kept the old value 6. [Other] is untouched.
  EXPECT_EQ(Slurp(Path()),
            "[Global Settings]\r\nName=demo\r\nMax memory=1073741824\r\nMax objects=6\r\nProcess CPL=0\r\n"
            "Task ID=26\r\nMessage processing=1\r\nProcess switch=1\r\nInterrupt enable=1\r\nSystem errors=1\r\n"
            "Entry selector=-1\r\nEntry offset=0\r\n[Other]\r\nk=v\r\n");

  // An empty field is no integer either, and nothing follows it.
  std::filesystem::remove(Path());
  ws.Settings().maxObjects = "1";
  ws.Settings().timer = "";
  EXPECT_EQ(ErrorOf([&] { SaveProject(ws); }), "Process timer: '' is not a valid integer value");
  const auto global = SectionLines("Global Settings");
  EXPECT_EQ(global.back(), "System stack=8192");
  EXPECT_EQ(Slurp(Path()).find("C-sources"), std::string::npos);
}

TEST_F(ProjectFileTest, ValuesThatWouldNotReadBackAreRefusedAfterTheKeysBeforeThem) {
  const std::string a = dir.Write("a.c", "");
  ws.AddSources(nkCSources, {a});
  // An edit in place can put a "|" into a path, and such a path would split wrongly on reading, so
  // it is refused.
  ws.Tree().SetText(ws.Tree().NodeAt(2), dir.Path("x|y.c"));  // an edit in place
  std::string message = ErrorOf([&] { SaveProject(ws); });
  EXPECT_EQ(message, "Unable to write to " + Path() + ". The path \"" + dir.Path("x|y.c") +
                         "\" in section \"C-sources\" holds \"|\"");
  // All 19 keys of [Global Settings] were written before the refusal: Name, CPL, Task ID, the four
  // flags, the selector, the offset, the four limits, the two queues and the four stacks.
  EXPECT_EQ(SectionLines("Global Settings").size(), 19u);
  EXPECT_TRUE(SectionLines("C-sources").empty());

  ws.Tree().SetText(ws.Tree().NodeAt(2), a);
  AddExportClick(ws);
  // 2048 characters plus ":0:0:0" is longer than the 2047-character limit on a value.
  ws.ExportList()[0] = std::string(2048, 'n') + ":0:0:0";
  message = ErrorOf([&] { SaveProject(ws); });
  EXPECT_EQ(message, "Unable to write to " + Path() +
                         ". The value of \"Export 0\" in section \"Exported procedures\" is longer than 2047 characters");
  EXPECT_EQ(SectionLines("C-sources").size(), 1u);

  // A value with a line break would read back as an extra key, so it is refused too.
  ws.ExportList()[0] = "a\nExport 1=b";
  message = ErrorOf([&] { SaveProject(ws); });
  EXPECT_EQ(message.rfind("Unable to write to " + Path() + ". ", 0), 0u) << message;
  EXPECT_TRUE(SectionLines("Exported procedures").empty());
}

TEST_F(ProjectFileTest, KeysBeyondTheNewCountsGoAndUnknownKeysStay) {
  const std::string c[] = {dir.Write("0.c", ""), dir.Write("1.c", ""), dir.Write("2.c", ""), dir.Write("3.c", "")};
  ws.AddSources(nkCSources, {c[0], c[1], c[2], c[3]});
  for (int i = 0; i < 3; ++i) AddExportClick(ws);
  SaveProject(ws);
  // Keys a reader would take up after a later save fills the gap, and keys no reader takes.
  dir.Write("demo.project", Slurp(Path()) + "[Mine]\r\nnote=kept\r\n");
  std::string text = Slurp(Path());
  // "file9" would be read as File9 once the keys before it existed, because key names ignore case.
  // "File07" and "Files" can never be read as entries.
  text.insert(text.find("[Exported procedures]"), "file9=" + c[3] + "|\r\nFile07=x\r\nFiles=y\r\n");
  // "export 5" is likewise a key that a reader could take up later.
  text.insert(text.find("[Mine]"), "export 5=a:::\r\n");
  dir.Write("demo.project", text);

  Workspace three;
  three.CreateProject(dir.Path("demo"), false);
  three.AddSources(nkCSources, {c[2], c[1], c[0]});
  AddExportClick(three);
  SaveProject(three);
  // Entries past the new count are removed, along with the case-variant key that a reader could
  // take up. Keys that no reader reads stay after the new entries.
  EXPECT_EQ(SectionLines("C-sources"),
            (std::vector<std::string>{"File0=2.c|", "File1=1.c|", "File2=0.c|", "File07=x", "Files=y"}));
  // A new export is saved as ":::", and Export 1, Export 2 and "export 5" are removed.
  EXPECT_EQ(SectionLines("Exported procedures"), std::vector<std::string>{"Export 0=:::"});
  // A section the project does not know about is kept.
  EXPECT_EQ(SectionLines("Mine"), std::vector<std::string>{"note=kept"});

  OpenProject(ws, Path());
  EXPECT_EQ(ws.Tree().CountKind(nkCSource), 3);
  EXPECT_EQ(ws.ExportList().size(), 1u);
}

TEST_F(ProjectFileTest, SavingAndOpeningKeepsTheWholeProject) {
  ws.CodeConfigList() = {"risc", "dsp", "vec"};  // names found by name come back only when unique
  const std::string c1 = dir.Write("m.c", "int main;");
  const std::string c2 = dir.Write("n.c", "");
  const std::string ll = dir.Write("m.ll", "");
  const std::string as = dir.Write("m.asm", "");
  const std::string b1 = dir.Write("m.BIN", std::string(100, 'b'));
  const std::string b2 = dir.Write("lib.BIN", "");
  ws.AddSources(nkCSources, {c1, c2});
  // Tag 2 names "vec" and tag 1 names "dsp". With unique names, both come back unchanged after a
  // reopen.
  ws.Tree().NodeAt(2)->SetTag(2);
  ws.Tree().NodeAt(3)->SetTag(1);
  TreeNode* llvm = ws.Tree().NodeAt(ws.Tree().FindCategory(nkLlvmFiles));
  ws.Tree().AddChild(llvm, ll)->SetKind(nkLlvmFile);
  // A file added directly under a category leaves its placeholder in place, so it is removed here
  // to match how an open would build the tree.
  ws.Tree().RemoveEmptyEntry(nkLlvmFiles);
  ws.AddSources(nkAssmSources, {as});
  ws.AddBinaries({b1, b2});
  // Two rows past the Binary category is the second object, lib.BIN.
  ws.Tree().Select(ws.Tree().NodeAt(ws.Tree().FindCategory(nkBinaries) + 2));
  CodeConfigBoxChange(ws, 1);
  ObjNameEditChange(ws, "library");  // the descriptors compared below hold the name
  AddExportClick(ws);
  AddExportClick(ws);
  AddImportClick(ws);
  // The blanks around " spaced " and the quotes in "'sys'" both have to survive the round trip.
  ws.ExportList() = {"main:1A0:0:84", " spaced :0:1:0"};
  ws.ImportList() = {"'sys':open"};
  ProcessSettings& s = ws.Settings();
  s.processName = "demo";
  s.cpl = "2";
  s.taskId = "BEEF";
  s.flags = {true, false, true, false};
  s.entrySelector = 1;
  s.entryOffset = "00000001A0";
  s.maxMemory = "2048";
  s.maxObjects = "16";
  s.systemStack = "4096";
  s.timer = "250";
  s.systemQueue = "16";
  s.regularQueue = "1024";
  s.stacks = {"2048", "1056", "1048576", "1024"};
  SaveProject(ws);
  const std::string saved = Slurp(Path());

  Workspace opened;
  opened.CodeConfigList() = ws.CodeConfigList();
  OpenProject(opened, Path());
  EXPECT_EQ(TreeLines(opened).size(), TreeLines(ws).size());
  for (int i = 0; i < ws.Tree().Count(); ++i) {
    const TreeNode* want = ws.Tree().NodeAt(i);
    const TreeNode* got = opened.Tree().NodeAt(i);
    EXPECT_EQ(got->Text(), want->Text()) << i;
    EXPECT_EQ(got->Kind(), want->Kind()) << i;
    // Both sessions took their slots from 0, so even the slot numbers agree.
    EXPECT_EQ(got->Tag(), want->Tag()) << i;
    if (want->Kind() == nkBinary) {
      // Raw compares the whole slot descriptor, including the name, the length and the
      // configuration.
      EXPECT_EQ(opened.Slots().At(got->Tag())->Raw(), ws.Slots().At(want->Tag())->Raw()) << i;
    }
  }
  EXPECT_EQ(opened.ExportList(), ws.ExportList());
  EXPECT_EQ(opened.ImportList(), ws.ImportList());
  EXPECT_EQ(opened.ObjectNames(), ws.ObjectNames());
  const ProcessSettings& o = opened.Settings();
  EXPECT_EQ(o.processName, "demo");
  EXPECT_EQ(o.cpl, "2");
  EXPECT_EQ(o.taskId, "BEEF");
  EXPECT_EQ(o.flags, s.flags);
  EXPECT_EQ(o.entrySelector, 1);
  EXPECT_EQ(o.entryOffset, "00000001A0");
  EXPECT_EQ((std::array<std::string, 4>{o.maxMemory, o.maxObjects, o.systemStack, o.timer}),
            (std::array<std::string, 4>{"2048", "16", "4096", "250"}));
  EXPECT_EQ(o.systemQueue, "16");
  EXPECT_EQ(o.regularQueue, "1024");
  EXPECT_EQ(o.stacks, s.stacks);

  // Saving what was opened writes the same text again.
  SaveProject(opened);
  EXPECT_EQ(Slurp(Path()), saved);
}

TEST_F(ProjectFileTest, ValuesLosingBlanksOrQuotesOnReadingAreWrittenQuoted) {
  ws.Settings().processName = "demo";
  AddImportClick(ws);
  AddImportClick(ws);
  AddImportClick(ws);
  // A value the reader would trim, or whose quotes it would strip, is saved inside double quotes.
  // "'o:k" has only one quote, which stays on reading, so it is written as it is.
  ws.ImportList() = {" a:b ", "\"q\":x\"", "'o:k"};
  SaveProject(ws);
  EXPECT_EQ(SectionLines("Imported procedures"),
            (std::vector<std::string>{"Import 0=\" a:b \"", "Import 1=\"\"q\":x\"\"", "Import 2='o:k"}));
  Workspace opened;
  OpenProject(opened, Path());
  EXPECT_EQ(opened.ImportList(), ws.ImportList());
}

TEST_F(ProjectFileTest, AnInterruptedSaveLeavesTheOldFile) {
  SaveProject(ws);
  const std::string old = Slurp(Path());
  ws.Settings().taskId = "77";

  {
    AtomicFile file(Path());
    // The atomic write is stopped after the temporary file is complete but before it replaces the
    // project file.
    file.StopBeforeRename();  // the temporary file is whole, the program dies before the rename
    EXPECT_EQ(ErrorOf([&] { SaveProject(ws, file); }), "Unable to write to " + Path() + ": stopped before the rename");
  }
  EXPECT_EQ(Slurp(Path()), old);

  {
    AtomicFile file(Path());
    // Writes fail after 40 bytes, so the temporary file is never complete.
    file.FailWritesAfter(40);  // the disk fills up halfway
    EXPECT_EQ(ErrorOf([&] { SaveProject(ws, file); }), "Unable to write to " + Path() + ": No space left on device");
  }
  EXPECT_EQ(Slurp(Path()), old);

  SaveProject(ws);
  // "77" in hexadecimal is 119, which shows that a normal save still works after both failures.
  EXPECT_NE(Slurp(Path()).find("Task ID=119\r\n"), std::string::npos);
}

}  // namespace
}  // namespace vornel

namespace vornel {
namespace {

// Options the project carries: read, kept byte for byte when unchanged,
// saved without the section when there are none.
TEST(ProjectBuildOptions, ReadSavedAndDroppedWithTheirKeys) {
  // Build options are read by key without regard to case. Options for one configuration use the
  // key name followed by the configuration's name. Keys the project does not know, such as Other,
  // stay where they are.
  TempDir dir;
  const std::string path = dir.Write("p.project",
                                     "[Global Settings]\r\nName=p\r\n[Build options]\r\nCompiler options=-Iinc\r\n"
                                     "compiler options CORE_A=-DCORE_A -mcpu=a\r\nCompiler options CORE_B=-DCORE_B\r\n"
                                     "Other=kept\r\nConverter options=-g\r\nconverter options CORE_A=--core A\r\n"
                                     "Output folder=build/out\r\n");
  const std::string block =
      "[Build options]\r\nCompiler options=-Iinc\r\ncompiler options CORE_A=-DCORE_A -mcpu=a\r\n"
      "Compiler options CORE_B=-DCORE_B\r\nOther=kept\r\nConverter options=-g\r\n"
      "converter options CORE_A=--core A\r\nOutput folder=build/out\r\n";
  Workspace ws;
  ws.CodeConfigList() = {"CORE_A", "CORE_B"};
  OpenProject(ws, path);
  EXPECT_EQ(ws.Options().compilerOptions, "-Iinc");
  EXPECT_EQ(ws.Options().ForConfig("CORE_A"), "-DCORE_A -mcpu=a");
  EXPECT_EQ(ws.Options().ForConfig("CORE_B"), "-DCORE_B");
  EXPECT_EQ(ws.Options().converterOptions, "-g");
  EXPECT_EQ(ws.Options().ConverterForConfig("CORE_A"), "--core A");
  EXPECT_EQ(ws.Options().ConverterForConfig("CORE_B"), "");
  EXPECT_EQ(ws.Options().outputFolder, "build/out");
  // Opening a project does not mark it modified.
  EXPECT_FALSE(ws.Modified());
  SaveProject(ws);
  const std::string saved = Slurp(path);
  // The section is kept byte for byte, with the case of its keys and its unknown key, because
  // nothing in it changed.
  EXPECT_NE(saved.find(block), std::string::npos) << saved;  // the options' lines as they were
  SaveProject(ws);
  // A second save with no changes writes exactly the same text.
  EXPECT_EQ(Slurp(path), saved);

  ProjectOptions options = ws.Options();
  options.compilerOptions.clear();
  options.SetForConfig("CORE_A", "");
  options.SetForConfig("CORE_B", "-DCORE_B -O1");
  options.converterOptions.clear();
  options.SetConverterForConfig("CORE_A", "");
  options.SetConverterForConfig("CORE_B", "--core B");
  options.outputFolder.clear();
  ws.SetOptions(options);
  EXPECT_TRUE(ws.Modified());
  SaveProject(ws);
  const std::string text = Slurp(path);
  // Cleared options remove their keys. The changed CORE_B option is replaced in place and keeps
  // its key's case, Other stays, and the new converter key for CORE_B goes at the end of the
  // section.
  EXPECT_TRUE(text.ends_with("[Build options]\r\nCompiler options CORE_B=-DCORE_B -O1\r\nOther=kept\r\n"
                             "Converter options CORE_B=--core B\r\n"))
      << text;

  // A project without options: no such section.
  Workspace fresh;
  fresh.CreateProject(dir.Path("q"), false);
  SaveProject(fresh);
  EXPECT_EQ(Slurp(dir.Path("q.project")).find("Build options"), std::string::npos);
  OpenProject(fresh, dir.Path("q.project"));
  EXPECT_TRUE(fresh.Options().Empty());
}

// A project file's relative paths name files in its folder, whatever the
// working folder; added files inside the folder are stored relative.
TEST(ProjectPaths, RelativeToTheProjectFolderWhateverTheWorkingFolder) {
  TempDir dir;
  std::filesystem::create_directories(dir.Path("proj/src"));
  std::filesystem::create_directories(dir.Path("elsewhere"));
  dir.Write("proj/src/a.c", "");
  dir.Write("proj/b.BIN", std::string(40, 'x'));
  dir.Write("outside.c", "");
  const std::string path = dir.Write("proj/p.project",
                                     "[C-sources]\nFile0=src/a.c|\nFile1=gone.c|\n[Binary]\nObject0=b.BIN|b|\n");
  // The working folder is moved elsewhere during the open, to show that relative paths are
  // resolved against the project's folder. It is restored at once.
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path("elsewhere"));
  Workspace ws;
  OpenProject(ws, path);
  std::filesystem::current_path(cwd);

  const TreeNode* a = ws.Tree().NodeAt(ws.Tree().FindCategory(nkCSources))->Child(0);
  EXPECT_EQ(a->Text(), "src/a.c");
  EXPECT_FALSE(a->Missing());
  EXPECT_TRUE(ws.Tree().NodeAt(ws.Tree().FindCategory(nkCSources))->Child(1)->Missing());
  const TreeNode* b = ws.Tree().NodeAt(ws.Tree().FindCategory(nkBinaries))->Child(0);
  // The object's length is taken from the 40-byte file found through the project folder, not from
  // the working folder.
  EXPECT_EQ(ws.Slots().At(b->Tag())->Length(), ObjectLengthUnits(40));  // its size read from the project folder
  EXPECT_EQ(ws.ResolvedPath(a->Text()), dir.Path("proj/src/a.c"));

  // New files: inside stored relative with "/", outside as given.
  ws.ClearModified();
  (void)ws.AddSources(nkCSources, {dir.Path("proj/src/new.c"), dir.Path("outside.c")});
  const TreeNode* sources = ws.Tree().NodeAt(ws.Tree().FindCategory(nkCSources));
  EXPECT_EQ(sources->Child(2)->Text(), "src/new.c");
  EXPECT_EQ(sources->Child(3)->Text(), dir.Path("outside.c"));

  // "Make paths relative": one change for every absolute path inside the folder.
  ws.SetNodeText(sources->Child(3), dir.Path("proj/./src/a.c"));
  ws.ClearModified();
  EXPECT_EQ(ws.MakePathsRelative(), 1);
  EXPECT_EQ(sources->Child(3)->Text(), "src/a.c");
  EXPECT_TRUE(ws.Modified());
  ws.ClearModified();
  // A second call finds nothing to change and leaves the project unmodified.
  EXPECT_EQ(ws.MakePathsRelative(), 0);
  EXPECT_FALSE(ws.Modified());
}

}  // namespace
}  // namespace vornel
