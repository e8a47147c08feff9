/*
 * Runs the vornel command line on a project whose Name= holds a value that is no plain file name,
 * and checks that every build or save refuses it with the quoted name and a reason and leaves the
 * whole temporary tree as it was. A second test checks that a plain name writes only beside the
 * project file. The fixture makes parent/proj with an object and a C source, puts the settings in
 * parent, and creates the folders the bad names point at. Snapshot is what both tests compare.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli_run.h"
#include "core/temp_dir.h"

// A project file comes from anywhere: whatever its Name= holds, a build or a
// save writes only inside the project folder.
namespace vornel {
namespace {

// Every file and folder below root with its size and time: what a write anywhere changes.
std::map<std::string, std::string> Snapshot(const std::string& root) {
  // Keys are whole paths and values "size@time", so a new, removed, resized or touched entry
  // changes the map; a 40-byte file gives "40@" and its stamp count.
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    // With an error_code, last_write_time returns the minimum time instead of throwing, so an
    // unreadable stamp still gives a fixed entry.
    std::error_code ignored;
    const auto time = std::filesystem::last_write_time(e.path(), ignored).time_since_epoch().count();
    // Folders count as size 0, so only their time and the keys below them show a change.
    const auto size = e.is_regular_file() ? e.file_size() : 0;
    files[e.path().string()] = std::to_string(size) + "@" + std::to_string(time);
  }
  return files;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class ProjectFolderTest : public ::testing::Test {
 protected:
  ProjectFolderTest() {
    // The folders a hostile name aims at exist, so a write there would succeed.
    for (const char* folder : {"parent", "parent/proj", "parent/proj/a", "abs"})
      std::filesystem::create_directory(dir.Path(folder));
    dir.Write("parent/proj/code.BIN", std::string(40, 'c'));
    dir.Write("parent/proj/util.c", "int util;\n");
    settings = dir.Write("parent/VornelManager.ini", "[Instruction sets]\n");
  }

  std::string WriteProject(const std::string& name) {
    return dir.Write("parent/proj/demo.project",
                     "[Global Settings]\nName=" + name + "\n[Binary]\nObject0=code.BIN|code|\n");
  }

  TempDir dir;
  std::string settings;
};

TEST_F(ProjectFolderTest, ANameThatIsNoPlainFileNameIsRefusedAndNothingIsWritten) {
  struct Case {
    std::string name;
    std::string shown;  // as the message quotes it
    std::string reason;
  };
  // The reasons show the order of the checks: "../victim.txt" followed by a NUL is refused for its
  // separator, and "util.c" followed by a NUL and "x" is refused for the NUL. An absolute path
  // counts as holding a separator.
  const std::vector<Case> cases{
      {"../escaped", "\"../escaped\"", "it holds a path separator"},
      {dir.Path("abs/x"), Quoted(dir.Path("abs/x")), "it holds a path separator"},
      {"a/b", "\"a/b\"", "it holds a path separator"},
      {"a\\b", "\"a\\\\b\"", "it holds a path separator"},
      {std::string("util.c\0x", 8), "\"util.c\\x00x\"", "it holds a NUL byte"},
      {std::string("../victim.txt\0", 14), "\"../victim.txt\\x00\"", "it holds a path separator"},
      {"x\x01y", "\"x\\x01y\"", "it holds a control character"},
      {"..", "\"..\"", "\".\" and \"..\" name folders"},
      {"", "\"\"", "it is empty"},
  };
  const std::vector<std::vector<std::string>> commands{
      {"make"}, {"make", "--save"}, {"make", "--allow-missing", "--save"}, {"make", "--dry-run"}, {"build"},
      {"build", "--allow-missing"}};
  for (const Case& c : cases) {
    const std::string project = WriteProject(c.name);
    for (const auto& command : commands) {
      SCOPED_TRACE(c.shown + " " + command.back());
      // Taken again for each command, after WriteProject has rewritten the project, so each run is
      // judged on its own.
      const auto before = Snapshot(dir.Dir());
      std::vector<std::string> args{command.front(), project, "--settings", settings};
      // Options follow the project and settings: {"make", "--save"} runs make <project> --settings
      // <settings> --save.
      args.insert(args.end(), command.begin() + 1, command.end());
      const CliRun run = RunVornel(args);
      EXPECT_EQ(run.code, 1);
      EXPECT_TRUE(Contains(run.err, "Name= " + c.shown + " cannot name a file: " + c.reason)) << run.err;
      EXPECT_EQ(Snapshot(dir.Dir()), before);
    }
  }
  // The "util.c" name, cut at its NUL, would name this file, so its text must be unchanged.
  EXPECT_EQ(Slurp(dir.Path("parent/proj/util.c")), "int util;\n");
}

TEST_F(ProjectFolderTest, APlainNameWritesBesideTheProjectAndTheLockAndStateFollowTheOpenedFile) {
  const std::string project = WriteProject("renamed");
  const auto outside = Snapshot(dir.Path("abs"));
  const CliRun run = RunVornel({"make", project, "--settings", settings, "--save"});
  ASSERT_EQ(run.code, 0) << run.err;
  const std::string folder = dir.Path("parent/proj/");
  EXPECT_TRUE(std::filesystem::is_regular_file(folder + "renamed.process"));
  EXPECT_TRUE(std::filesystem::is_regular_file(folder + "renamed.project"));
  EXPECT_TRUE(std::filesystem::exists(folder + "demo.project.lock"));
  EXPECT_FALSE(std::filesystem::exists(folder + "renamed.project.lock"));
  EXPECT_EQ(Snapshot(dir.Path("abs")), outside);
  // An iterator equal to the end iterator means folder "a" is empty.
  EXPECT_EQ(std::filesystem::directory_iterator(dir.Path("parent/proj/a")), std::filesystem::directory_iterator());
}

}  // namespace
}  // namespace vornel
