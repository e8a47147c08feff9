/*
 * Drives the vornel commands that create and edit a project file (new, set, add, exclude, include,
 * remove, build and make) on a small folder tree, and checks exit codes, messages and the bytes
 * written. The fixture lays out the files and a settings file naming the instruction-set files for
 * the configurations CORE_A and CORE_B. Vornel() supplies the project path and, except for new,
 * the settings. The first test repeats the same edits through Workspace and SaveProject and
 * requires byte-identical project files. The other tests check that refused edits exit with 1 or
 * 2, name the problem on standard error and leave the project file byte for byte as it was.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/cli_run.h"
#include "cli/json_value.h"
#include "core/temp_dir.h"
#include "formats/instruction_sets.h"
#include "formats/manager_settings.h"
#include "formats/project_file.h"
#include "platform/atomic_file.h"
#include "project/file_kinds.h"
#include "project/setting_keys.h"
#include "project/workspace.h"

namespace vornel {
namespace {

// A small library: C sources in nested folders, headers beside them, an
// assembler source and an object, and settings naming two configurations.
class EditCommandsTest : public ::testing::Test {
 protected:
  // Lays out three .c sources, an .asm source, two .h headers and a 40-byte .BIN object. Of the
  // headers, only src/core/a.h lies below lib/src, which makes it the one file of another kind
  // that the first test's add reports.
  EditCommandsTest() {
    std::filesystem::create_directories(dir.Path("lib/src/core/deep"));
    std::filesystem::create_directories(dir.Path("lib/include"));
    for (const char* name : {"src/main.c", "src/core/a.c", "src/core/deep/b.c", "src/start.asm"})
      dir.Write(std::string("lib/") + name, "x");
    for (const char* name : {"src/core/a.h", "include/api.h"}) dir.Write(std::string("lib/") + name, "h");
    dir.Write("lib/src/blob.BIN", std::string(40, 'b'));
    // dir.Write returns the path it wrote, so the settings file names a.iset as SET0 and b.iset as
    // SET1 by their full paths.
    settings = dir.Write("VornelManager.ini", "[Instruction sets]\nSET0=" + dir.Write("a.iset", "ISET CORE_A\n") +
                                                  "\nSET1=" + dir.Write("b.iset", "ISET CORE_B\n") + "\n");
    // Only a path: no project exists there until a test runs new.
    project = dir.Path("lib/lib.project");
  }

  // vornel COMMAND PROJECT ARGS..., with the settings for all but new.
  CliRun Vornel(const std::string& command, std::vector<std::string> rest) {
    // rest is taken by value, so the command and project can be put in front without touching the
    // caller's list.
    rest.insert(rest.begin(), {command, project});
    // new runs without --settings.
    if (command != "new") rest.insert(rest.end(), {"--settings", settings});
    return RunVornel(rest);
  }

  TempDir dir;
  std::string settings, project;
};

TEST_F(EditCommandsTest, CommandsWriteTheBytesTheWindowsOperationsWrite) {
  // Every test first creates the project, since the fixture only lays out the files.
  ASSERT_EQ(Vornel("new", {}).code, 0);
  ASSERT_EQ(Vornel("set", {"Task ID=42", "Compiler options CORE_A=-DX", "Default configuration=CORE_B",
                           "Message processing=0", "Stack 2=4096"})
                .code,
            0);
  const CliRun added = Vornel("add", {dir.Path("lib/src")});
  ASSERT_EQ(added.code, 0) << added.err;
  // The three .c files, start.asm and blob.BIN are added. The file left out is src/core/a.h,
  // because include/api.h lies outside the folder given.
  EXPECT_EQ(added.out, "added 3 C sources, 1 ASSM source, 1 binary object; 1 file of another kind below the folders left out\n");
  ASSERT_EQ(Vornel("exclude", {dir.Path("lib/src/core/a.c")}).code, 0);
  // The command-written bytes are held here to compare with the file the workspace writes.
  const std::string fromCommands = Slurp(project);

  // The same steps as the window takes them: a new project (its outputs in
  // "out") saved, then the edits saved once.
  Workspace ws;
  WindowPlacement placement{};
  // Reading the same settings and scanning the instruction sets gives the workspace the
  // configurations CORE_A and CORE_B that the commands got through --settings.
  ReadManagerSettings(settings, ws, placement);
  ScanInstructionSets(ws);
  (void)ws.CreateProject(dir.Path("lib/lib"), false);
  ProjectOptions created = ws.Options();
  // The comparison at the end requires the output folder that a project made by new gets.
  created.outputFolder = ProjectOptions::kNewProjectOutputFolder;
  ws.SetOptions(created);
  {
    // The block ends first's lifetime before the second AtomicFile opens the same path.
    AtomicFile first(dir.Path("window.project"));
    SaveProject(ws, first);
  }
  for (const char* pair : {"Task ID=42", "Compiler options CORE_A=-DX", "Default configuration=CORE_B",
                           "Message processing=0", "Stack 2=4096"}) {
    const std::string text = pair;
    // The key is the text before the first '=' and the value is the rest. An empty result means
    // SetProjectKey accepted the pair; these are the same five pairs the set command got.
    ASSERT_EQ(SetProjectKey(ws, text.substr(0, text.find('=')), text.substr(text.find('=') + 1)), "");
  }
  // With no kind given, the listing groups the files below lib/src by category, and AddNewFiles
  // takes them one category at a time.
  const KindListing listing = FilesOfKindBelow(dir.Path("lib/src"), std::nullopt);
  for (const auto& [category, files] : listing.files) ws.AddNewFiles(category, files);
  // Child 0 of the C sources is src/core/a.c, the first of the sorted [C-sources] entries checked
  // below, so this matches the exclude command.
  ws.SetExcluded({ws.Tree().NodeAt(ws.Tree().FindCategory(nkCSources))->Child(0)}, true);
  AtomicFile file(dir.Path("window.project"));
  SaveProject(ws, file);
  // Byte-for-byte equality, line endings included.
  EXPECT_EQ(fromCommands, Slurp(dir.Path("window.project")));

  // What a reader that knows only the file sections reads is all there.
  EXPECT_NE(fromCommands.find("[C-sources]\r\nFile0=src/core/a.c|CORE_B\r\nFile1=src/core/deep/b.c|CORE_B\r\n"
                              "File2=src/main.c|CORE_B\r\n"),
            std::string::npos)
      << fromCommands;
  // Entries end in CRLF and give paths relative to the project folder with '/'. The sources above
  // carry CORE_B, the default configuration set before the add.
  EXPECT_NE(fromCommands.find("[Excluded from build]\r\nFile0=src/core/a.c\r\n"), std::string::npos);
  // The object entry also holds blob, the file name without its extension.
  EXPECT_NE(fromCommands.find("Object0=src/blob.BIN|blob|CORE_B\r\n"), std::string::npos);

  // tree --json shows which source is out of the build.
  const CliRun tree = Vornel("tree", {"--json"});
  const JsonValue json = ParseJson(tree.out);
  std::vector<std::pair<std::string, bool>> excluded;
  // Only nodes with an "excluded" member are collected. The expected list holds just the five
  // files, with only a.c out of the build.
  for (const JsonValue& node : json["nodes"].items)
    for (const auto& [key, value] : node.members)
      if (key == "excluded") excluded.emplace_back(node["text"].Str(), value.Bool());
  EXPECT_EQ(excluded, (std::vector<std::pair<std::string, bool>>{
                          {"src/core/a.c", true}, {"src/core/deep/b.c", false}, {"src/main.c", false}, {"src/start.asm", false},
                          {"src/blob.BIN", false}}));
}

TEST_F(EditCommandsTest, RefusedValuesNameTheFieldAndLeaveTheFileAsItWas) {
  ASSERT_EQ(Vornel("new", {}).code, 0);
  const std::string before = Slurp(project);
  struct Row {
    std::string pair;
    std::string message;
  };
  const Row rows[] = {
      {"Process CPL=7", "Privilege level: 7 is out of the range 0 to 3"},
      {"Max memory=abc", "Max allowable memory: 'abc' is not a valid integer value"},
      {"Process timer=", "Process timer: '' is not a valid integer value"},
      {"Stack 0=5000000", "CPL0: 5000000 is out of the range 1024 to 1048576"},
      {"System queue=8k", "System queue: '8k' is not a valid integer value"},
      {"Task ID=4z", "TASK ID: '4z' is not a hexadecimal number"},
      {"Entry selector=0", "Entry point selector: 0 is out of the range -1 to -1"},
      {"Message processing=yes", "Message processing: 'yes' is neither 1 nor 0"},
      {"Name=../elsewhere", "Process name: '../elsewhere' cannot name a file: it holds a path separator"},
      {"Name=", "Process name: '' cannot name a file: it is empty"},
      {"Default configuration=CORE_C", "Default configuration: there is no code configuration \"CORE_C\" (there are: CORE_A, CORE_B)"},
      {"Compiler options=-DA\n[Global Settings]", "Compiler options: a value cannot hold a line break"},
      {"Stacks=1", "'Stacks' is no key of the process settings or build options"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.pair);
    // A good value beside a refused one is not written either.
    const CliRun run = Vornel("set", {"Task ID=1", row.pair});
    EXPECT_EQ(run.code, 1);
    // Each message starts with the field's label, then gives the refused value and the reason.
    EXPECT_NE(run.err.find("vornel: " + row.message), std::string::npos) << run.err;
    EXPECT_EQ(Slurp(project), before);
  }
  // A pair with no '=' is a usage error (exit 2), not a refused value.
  EXPECT_EQ(Vornel("set", {"Task ID"}).code, 2);
}

TEST_F(EditCommandsTest, APatternAndAFolderAddTheSameFiles) {
  // The second project lives in a folder outside lib, so the paths it stores are whole.
  const std::string other = dir.Path("other/lib.project");
  std::filesystem::create_directories(dir.Path("other"));
  // new needs no settings.
  ASSERT_EQ(RunVornel({"new", other}).code, 0);
  ASSERT_EQ(Vornel("new", {}).code, 0);
  // A folder given with --kind c. The equality below requires this to add the same three .c files
  // that the pattern matches.
  ASSERT_EQ(Vornel("add", {dir.Path("lib/src"), "--kind", "c"}).code, 0);
  // Outside the project folder both store whole paths, so the files compare whole.
  const CliRun pattern = RunVornel({"add", other, dir.Path("lib/src/**/*.c"), "--settings", settings});
  ASSERT_EQ(pattern.code, 0) << pattern.err;
  // Compares each file from "[C-sources]" to its end.
  const auto sources = [](const std::string& text) { return text.substr(text.find("[C-sources]")); };
  std::string inside = sources(Slurp(project));
  // Rewrites each "=src/" entry as "=<temp dir>/lib/src/", so the relative paths read like the
  // other project's whole ones. The loop ends because the inserted path puts no "=src/" back at
  // that place.
  for (std::size_t at; (at = inside.find("=src/")) != std::string::npos;) inside.replace(at, 1, "=" + dir.Path("lib/"));
  // (Stored inside with '/', outside as the system writes paths.)
  EXPECT_EQ(TempDir::Native(inside), sources(Slurp(other)));

  // Added again: nothing changes, and the file is not rewritten.
  const auto written = std::filesystem::last_write_time(project);
  const CliRun again = Vornel("add", {dir.Path("lib/src/main.c"), "--json"});
  EXPECT_EQ(again.code, 0);
  // The JSON report says whether the add changed the project.
  EXPECT_FALSE(ParseJson(again.out)["changed"].Bool());
  EXPECT_EQ(std::filesystem::last_write_time(project), written);
}

TEST_F(EditCommandsTest, FilesOfAnotherKindAreNamedAndAddedOnlyWhenAKindIsGiven) {
  ASSERT_EQ(Vornel("new", {}).code, 0);
  const std::string before = Slurp(project);
  struct Row {
    std::vector<std::string> args;
    int code;
    std::string err;
  };
  const Row rows[] = {
      {{dir.Path("lib/src/main.c"), dir.Path("lib/include/api.h")}, 1, "api.h is not a C source (.c)"},
      {{dir.Path("lib/src/**")}, 1, "a.h is not a C source"},
      {{dir.Path("lib/src/*.cpp")}, 1, "no file matches"},
      {{dir.Path("lib/nothing.c")}, 1, "nothing.c: no such file or folder"},
      {{dir.Path("lib/src/main.c"), "--config", "CORE_C"}, 1, "there is no code configuration \"CORE_C\""},
      {{dir.Path("lib/src/main.c"), "--kind", "h"}, 2, "--kind needs one of c, llvm, asm, bin"},
  };
  // Each refused add leaves the file as it was, even where some named files, like main.c in the
  // first row, could have been added.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args.front());
    const CliRun run = Vornel("add", row.args);
    EXPECT_EQ(run.code, row.code);
    EXPECT_NE(run.err.find(row.err), std::string::npos) << run.err;
    EXPECT_EQ(Slurp(project), before);
  }
  // Naming a kind adds a header as a C source, and --config overrides the configuration. The entry
  // is stored relative to lib as include/api.h with CORE_A.
  const CliRun confirmed = Vornel("add", {dir.Path("lib/include/api.h"), "--kind", "c", "--config", "CORE_A"});
  EXPECT_EQ(confirmed.code, 0) << confirmed.err;
  EXPECT_NE(Slurp(project).find("File0=include/api.h|CORE_A\r\n"), std::string::npos);
}

// Without a binary object neither command writes a process file, as the window offers none.
TEST_F(EditCommandsTest, NoProcessFileIsWrittenForAProjectWithoutObjects) {
  ASSERT_EQ(Vornel("new", {}).code, 0);
  // Both commands must report the same reason, naming the process file path next to the project.
  const std::string reason = "Process file not written: " + dir.Path("lib/lib.process") + ": the project has no binary object";
  const CliRun build = Vornel("build", {});
  EXPECT_EQ(build.code, 1);
  EXPECT_NE(build.err.find(reason), std::string::npos) << build.err;
  // make exits 0 but reports the reason on standard output.
  const CliRun make = Vornel("make", {});
  EXPECT_EQ(make.code, 0) << make.err;  // the build itself did what it had to
  EXPECT_NE(make.out.find(reason), std::string::npos) << make.out;
  EXPECT_FALSE(std::filesystem::exists(dir.Path("lib/lib.process")));
}

TEST_F(EditCommandsTest, RemoveIncludeAndNewRefuseWhatIsNotThere) {
  ASSERT_EQ(Vornel("new", {}).code, 0);
  EXPECT_EQ(Vornel("new", {}).code, 1);  // never replaces a project
  // A path that does not end in .project is a usage error (2), while a name holding '/' is a
  // refused value (1).
  EXPECT_EQ(RunVornel({"new", dir.Path("lib/lib.txt")}).code, 2);
  EXPECT_EQ(RunVornel({"new", dir.Path("lib/x.project"), "--name", "a/b"}).code, 1);
  ASSERT_EQ(Vornel("add", {dir.Path("lib/src/main.c"), dir.Path("lib/src/blob.BIN")}).code, 0);
  // a.c exists but was never added, so the whole remove is refused and main.c stays.
  const CliRun notThere = Vornel("remove", {dir.Path("lib/src/main.c"), dir.Path("lib/src/core/a.c")});
  EXPECT_EQ(notThere.code, 1);
  EXPECT_NE(notThere.err.find("a.c is not a file of the project"), std::string::npos);
  EXPECT_NE(Slurp(project).find("src/main.c"), std::string::npos);
  // Only sources can be excluded; an object is refused.
  const CliRun object = Vornel("exclude", {dir.Path("lib/src/blob.BIN")});
  EXPECT_EQ(object.code, 1);
  EXPECT_NE(object.err.find("only those can be kept out of the build"), std::string::npos);

  ASSERT_EQ(Vornel("exclude", {dir.Path("lib/src/main.c")}).code, 0);
  ASSERT_EQ(Vornel("include", {dir.Path("lib/src/main.c")}).code, 0);
  // Once its only excluded file is included again, no Excluded section is written.
  EXPECT_EQ(Slurp(project).find("Excluded"), std::string::npos);
  ASSERT_EQ(Vornel("remove", {dir.Path("lib/src/main.c"), dir.Path("lib/src/blob.BIN")}).code, 0);
  // Removing both added files leaves no src/ path in the file.
  EXPECT_EQ(Slurp(project).find("src/"), std::string::npos);
}

}  // namespace
}  // namespace vornel
