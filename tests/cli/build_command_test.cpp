/*
 * Drives the build command in process through RunVornel against the ProjectCommandTest fixture,
 * and checks the exit code, stdout, stderr and the files left on disk. The fixture is a demo
 * project with two binary objects and a settings file naming two instruction sets. Each successful
 * run is read back with ReadProcessFile, so header fields and object order are compared with what
 * the project text set. The POSIX-only cases put a directory or a FIFO where a file is expected
 * and skip on Windows. In those cases a failed build must leave the target and any older process
 * file as they were.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sys/stat.h>

#include "cli_run.h"
#include "formats/process_file_reader.h"
#include "project_fixture.h"
#include "core/posix_only.h"

namespace vornel {
namespace {

TEST_F(ProjectCommandTest, BuildWritesTheProcessFileOfTheOpenedProject) {
  const std::string before = Slurp(settings);
  const std::string projectText = Slurp(project);
  const CliRun run = RunVornel({"build", project, "--settings", settings});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string written = dir.Path("demo.process");
  const ProcessFileInfo info = ReadProcessFile(written);
  // The path, then what changed: the first build has nothing to compare with.
  EXPECT_EQ(run.out, written + "\ndemo.process: " + std::to_string(info.fileLength) + " bytes (new)\n");
  // Rebuilding with unchanged input produces the same bytes as the first build. The summary then
  // says (unchanged) instead of (new), and the length stays info.fileLength.
  const CliRun again = RunVornel({"build", project, "--settings", settings});
  EXPECT_EQ(again.out, written + "\ndemo.process: " + std::to_string(info.fileLength) + " bytes (unchanged)\n");

  const ProcessFileHeader& h = info.header;
  EXPECT_EQ(h.processName, "demo");
  // The project text gives Task ID=26 in decimal, so the header holds 0x1A.
  EXPECT_EQ(h.taskId, 0x1A);
  EXPECT_EQ(h.privilegeLevel, 3);  // clamped on opening
  EXPECT_TRUE(h.messageProcessing);
  EXPECT_TRUE(h.processSwitch);
  EXPECT_FALSE(h.interruptEnable);
  EXPECT_TRUE(h.systemError);
  EXPECT_EQ(h.entrySelector, std::optional<std::uint8_t>(1));
  // Entry offset=291 in the project text is 0x123 here.
  EXPECT_EQ(h.entryOffset, 0x123u);
  EXPECT_EQ(h.maxMemoryBytes, 2048u);
  EXPECT_EQ(h.maxObjects, 1024u);
  EXPECT_EQ(h.systemQueueLength, 8);
  // The project sets only Stack 1=4096, and the other three privilege levels keep 1024.
  EXPECT_EQ(h.stackBytes, (std::array<std::uint32_t, 4>{1024, 4096, 1024, 1024}));
  ASSERT_EQ(info.exports.size(), 1u);
  EXPECT_EQ(info.exports[0].name, "main");
  ASSERT_EQ(info.imports.size(), 1u);
  EXPECT_EQ(info.imports[0].entryName, "open");
  // Objects named after their files, with the configurations the settings file's instruction sets name.
  ASSERT_EQ(info.objects.size(), 2u);
  EXPECT_EQ(info.objects[0].name, "code");
  // In the fixture's settings SET0 is risc.iset and SET1 is dsp.iset. So code, tagged DSP, gets
  // index 1, and data, tagged RISC, gets index 0.
  EXPECT_EQ(info.objects[0].configurationIndex, 1);
  EXPECT_EQ(info.objects[0].contentLength, 25u);
  EXPECT_EQ(info.objects[1].name, "data");
  EXPECT_EQ(info.objects[1].configurationIndex, 0);

  // Neither the settings file (its recent list included) nor the project file is written.
  EXPECT_EQ(Slurp(settings), before);
  EXPECT_EQ(Slurp(project), projectText);
  // The exact set shows the build added demo.process and nothing else, with no temporary file left
  // beside it.
  EXPECT_EQ(Listing(dir.Dir()), (std::set<std::string>{"VornelManager.ini", "code.BIN", "data.BIN", "demo.process",
                                                       "demo.project", "dsp.iset", "main.c", "risc.iset"}));
}

TEST_F(ProjectCommandTest, ARelativeProjectPathWritesIntoItsFolder) {
  // From a working folder on the project's drive (Windows has one per drive).
  struct WorkingFolder {
    // The folder is saved before it is changed, so the destructor restores it even when an ASSERT
    // returns early from the test.
    std::filesystem::path saved = std::filesystem::current_path();
    ~WorkingFolder() { std::filesystem::current_path(saved); }
  } restore;
  // After this change the project path is relative to the system temporary folder. equivalent()
  // then checks that the first stdout line names demo.process beside the project, however the path
  // is spelled.
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  const std::string relative = std::filesystem::relative(project).string();
  ASSERT_NE(relative.front(), '/');
  const CliRun run = RunVornel({"build", relative, "--settings", settings});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_TRUE(std::filesystem::equivalent(run.out.substr(0, run.out.find('\n')), dir.Path("demo.process")));
}

TEST_F(ProjectCommandTest, BuildNamesWhatTheFormatFillsIn) {
  // As a removed object leaves its export: no object field.
  std::string text = Slurp(project);
  // 13 is the length of "main:1A0:0:84". Emptying its third field leaves the export with no
  // object. 16 is the length of "Entry selector=1", which becomes -1 for no selected entry.
  text.replace(text.find("main:1A0:0:84"), 13, "main:1A0::84");
  text.replace(text.find("Entry selector=1"), 16, "Entry selector=-1");
  std::ofstream(project, std::ios::binary | std::ios::trunc) << text;
  const std::vector<std::string> warnings = {
      "No entry point is selected",
      "Export 0 \"main\" has no object; it is written with object 0 \"code\""};

  // With --json the warnings go to stderr in this order and also fill the JSON warnings array.
  const CliRun run = RunVornel({"build", project, "--settings", settings, "--json"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "vornel: warning: " + warnings[0] + "\nvornel: warning: " + warnings[1] + "\n");
  const JsonValue json = ParseJson(run.out);
  EXPECT_TRUE(json["written"].Bool());
  EXPECT_EQ(json["processFile"].Str(), dir.Path("demo.process"));
  std::vector<std::string> listed;
  for (const JsonValue& w : json["warnings"].items) listed.push_back(w.Str());
  EXPECT_EQ(listed, warnings);
}

TEST_F(ProjectCommandTest, BuildFailsWithOneWhenTheProcessFileCannotBeWritten) {
  SKIP_ON_WINDOWS("a FIFO and /dev/full");
  const std::string target = dir.Path("demo.process");
  // Each case puts something that cannot be written at the output path. stillThere checks that the
  // failed build neither removed nor replaced it. The remove at the end of each pass lets the next
  // case start from an empty path.
  const struct {
    const char* name;
    std::function<void()> make;
    const char* reason;
    bool (*stillThere)(const std::filesystem::path&);
  } cases[] = {
      {"folder", [&] { std::filesystem::create_directory(target); }, "Is a directory",
       [](const std::filesystem::path& p) { return std::filesystem::is_directory(p); }},
      {"fifo", [&] { ASSERT_EQ(::mkfifo(target.c_str(), 0644), 0); }, "not a regular file",
       [](const std::filesystem::path& p) { return std::filesystem::is_fifo(p); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.make();
    const CliRun run = RunVornel({"build", project, "--settings", settings});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "vornel: Unable to write to " + target + ": " + c.reason + "\n");
    EXPECT_TRUE(c.stillThere(target));
    std::filesystem::remove(target);
  }
}

TEST_F(ProjectCommandTest, BuildWritesNoProcessFileWithAnObjectLeftOut) {
  SKIP_ON_WINDOWS("a FIFO");
  // An older process file whose content must survive the failed build.
  const std::string process = dir.Write("demo.process", "old");
  // A FIFO is listed as an object but cannot be read when the file is written.
  std::filesystem::remove(bin1);
  ASSERT_EQ(::mkfifo(bin1.c_str(), 0644), 0);
  const auto before = Listing(dir.Dir());
  // Without --allow-missing a left-out object is an error: exit 1, empty stdout, a hint line, and
  // the old file kept.
  const CliRun missing = RunVornel({"build", project, "--settings", settings});
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "vornel: object file left out: " + bin1 + ": not a regular file" +
                             "\nvornel: --allow-missing writes the process file without them"
                             "\nvornel: Process file not written: " + process +
                             ": 1 object file left out\n");
  EXPECT_EQ(Slurp(process), "old");
  EXPECT_EQ(Listing(dir.Dir()), before);  // no temporary file either

  // --allow-missing writes the file from the readable objects only and turns the message into a
  // warning. The summary says the replaced "old" was not a process file it could compare with.
  const CliRun allowed = RunVornel({"build", project, "--settings", settings, "--allow-missing"});
  EXPECT_EQ(allowed.code, 0);
  EXPECT_EQ(allowed.out, process + "\ndemo.process: 416 bytes (the file it replaced was not a readable process file)\n");
  EXPECT_EQ(allowed.err, "vornel: warning: object file left out: " + bin1 + ": not a regular file\n");
  const ProcessFileInfo info = ReadProcessFile(process);
  ASSERT_EQ(info.objects.size(), 1u);
  EXPECT_EQ(info.objects[0].name, "data");
}

}  // namespace
}  // namespace vornel
