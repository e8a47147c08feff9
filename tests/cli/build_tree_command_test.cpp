/*
 * Runs the build and tree commands in process against a generated demo project, and checks exit
 * codes, both output streams and the files written. The fixture writes the project, its C source,
 * two binary objects, two instruction-set files and a settings file into a TempDir. Tests may
 * rewrite the settings with WriteSettings or edit the project text before running. Exit 2 marks
 * usage errors, missing files and unreadable settings. Exit 1 marks a project that is not a
 * regular file, a left-out object or an unwritable process file. Small helpers turn folder
 * listings, output lines and JSON values into forms a test can compare.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cli/cli.h"
#include "cli/json_value.h"
#include "cli_run.h"
#include "core/temp_dir.h"
#include "formats/process_file_reader.h"

namespace vornel {
namespace {



// Only file names are kept, in a set, so comparisons ignore the order the directory yields them.
std::set<std::string> Listing(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// Prefixing a newline lets the first line match too. The trailing newline in the search makes only
// whole lines match, so a line matches only if the text ends with a newline after it.
bool HasLine(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// Throws instead of returning a default, so a string or an absent value fails the test loudly. The
// number's text is parsed with std::stoll.
long long Int(const JsonValue& value) {
  if (value.kind != JsonValue::Kind::Number) throw std::runtime_error("not a number");
  return std::stoll(value.text);
}

// Member names come out in their stored order, which lets tests check the order of JSON keys and
// not just which keys exist.
std::vector<std::string> Keys(const JsonValue& object) {
  std::vector<std::string> keys;
  for (const auto& member : object.members) keys.push_back(member.first);
  return keys;
}

// A project "demo" in a temporary folder with a C source, two binary objects
// of different configurations, entries and settings; a manager settings file
// naming two instruction-set files.
class ProjectCommandTest : public ::testing::Test {
 protected:
  // code.BIN gets 25 bytes and data.BIN none, so the two objects differ in length. The project
  // tags them DSP and RISC, and the tests expect those tags to find dsp.iset and risc.iset. The
  // numbers are decimal: Process CPL=7, Task ID=26 and Entry offset=291 come back as 3, 0x1A and
  // 0x123.
  ProjectCommandTest() {
    csource = dir.Write("main.c", "int main;");
    bin1 = dir.Write("code.BIN", std::string(25, 'c'));
    bin2 = dir.Write("data.BIN", "");
    isets = {dir.Write("risc.iset", "; core one\nISET risc\n"), dir.Write("dsp.iset", "iset dsp\n")};
    WriteSettings(isets);
    project = dir.Write("demo.project",
                        "[Global Settings]\nName=demo\nProcess CPL=7\nTask ID=26\nInterrupt enable=0\n"
                        "Entry selector=1\nEntry offset=291\nMax memory=2048\nSystem queue=2\nStack 1=4096\n"
                        "[C-sources]\nFile0=" + csource + "|DSP\n"
                        "[Binary]\nObject0=" + bin1 + "|code|DSP\nObject1=" + bin2 + "|data|RISC\n"
                        "[Exported procedures]\nExport 0=main:1A0:0:84\n"
                        "[Imported procedures]\nImport 0=sys:open\n");
  }

  // Sets are written as SET0, SET1 and so on, in the given order, so a file's position here is the
  // configuration index it gives. The CRLF endings and the Projects recent list let a later byte
  // comparison show that the command rewrote neither.
  void WriteSettings(const std::vector<std::string>& sets) {
    std::string text = "[Instruction sets]\r\n";
    for (std::size_t n = 0; n < sets.size(); ++n) text += "SET" + std::to_string(n) + "=" + sets[n] + "\r\n";
    settings = dir.Write("VornelManager.ini", text + "[Projects]\r\nProject 0=/elsewhere/old.project\r\n");
  }

  // Holds the folder that every path below lives in.
  TempDir dir;
  std::string csource, bin1, bin2, project, settings;
  std::vector<std::string> isets;
};

TEST_F(ProjectCommandTest, UsageProblemsExitWithTwo) {
  const std::string missing = dir.Path("missing.project");
  // Each row expects exit 2 and an empty stdout, with err as the start of stderr. The usage line
  // is checked only where err spells it out.
  const struct {
    std::vector<std::string> args;
    std::string err;
  } rows[] = {
      {{"build"}, "vornel: no project file given\nusage: vornel build FILE.project [OPTIONS]\n"},
      {{"tree", "--json"}, "vornel: no project file given\nusage: vornel tree FILE.project [OPTIONS]\n"},
      {{"build", project, project}, "vornel: only one project file can be given\n"},
      {{"build", "--keep-going", project}, "vornel: unknown option '--keep-going'\n"},
      {{"tree", project, "--settings"}, "vornel: --settings needs a file\n"},
      // An empty name would quietly read the default file.
      {{"build", project, "--settings="}, "vornel: --settings needs a file\n"},
      {{"build", missing, "--settings", settings}, "vornel: project file \"" + missing + "\" does not exist\n"},
      {{"tree", dir.Dir(), "--settings", settings}, "vornel: " + dir.Dir() + ": Is a directory\n"},
      {{"build", project, "--settings=" + missing},
       "vornel: settings file \"" + missing + "\" does not exist\n"},
      {{"tree", project, "--settings", dir.Dir()}, "vornel: " + dir.Dir() + ": Is a directory\n"},
      // Any other file would open as an empty project and get an empty process file beside it.
      {{"make", csource, "--settings", settings}, "vornel: " + csource + " is not a project file\n"},
      {{"build", settings, "--settings", settings}, "vornel: " + settings + " is not a project file\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.args));
    const CliRun run = RunVornel(row.args);
    EXPECT_EQ(run.code, 2);
    // rfind at position 0 is a prefix test, so further lines after the expected message are
    // allowed.
    EXPECT_EQ(run.err.rfind(row.err, 0), 0u) << run.err;
    EXPECT_EQ(run.out, "");
  }
  // After all the failing runs no .process file may exist in the folder. That includes the row
  // that passes the settings file as a project.
  EXPECT_EQ(Listing(dir.Dir()).count("demo.process"), 0u);
  for (const std::string& name : Listing(dir.Dir())) EXPECT_FALSE(name.ends_with(".process")) << name;

  // Each subcommand's help exits 0 and lists both --settings and --json.
  for (const char* command : {"build", "tree"}) {
    const CliRun run = RunVornel({command, "--help"});
    EXPECT_EQ(run.code, 0);
    EXPECT_NE(run.out.find("  --settings FILE "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("--json "), std::string::npos) << run.out;
  }
}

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
  // Rebuilding unchanged input yields the same bytes, so the summary reports (unchanged) with the
  // same length.
  const CliRun again = RunVornel({"build", project, "--settings", settings});
  EXPECT_EQ(again.out, written + "\ndemo.process: " + std::to_string(info.fileLength) + " bytes (unchanged)\n");

  const ProcessFileHeader& h = info.header;
  EXPECT_EQ(h.processName, "demo");
  // Task ID=26 in the project is decimal, 0x1A in the header.
  EXPECT_EQ(h.taskId, 0x1A);
  EXPECT_EQ(h.privilegeLevel, 3);  // clamped on opening
  EXPECT_TRUE(h.messageProcessing);
  EXPECT_TRUE(h.processSwitch);
  EXPECT_FALSE(h.interruptEnable);
  EXPECT_TRUE(h.systemError);
  EXPECT_EQ(h.entrySelector, std::optional<std::uint8_t>(1));
  // 291 decimal is 0x123.
  EXPECT_EQ(h.entryOffset, 0x123u);
  EXPECT_EQ(h.maxMemoryBytes, 2048u);
  EXPECT_EQ(h.maxObjects, 1024u);
  EXPECT_EQ(h.systemQueueLength, 8);
  EXPECT_EQ(h.stackBytes, (std::array<std::uint32_t, 4>{1024, 4096, 1024, 1024}));
  ASSERT_EQ(info.exports.size(), 1u);
  EXPECT_EQ(info.exports[0].name, "main");
  ASSERT_EQ(info.imports.size(), 1u);
  EXPECT_EQ(info.imports[0].entryName, "open");
  // Objects named after their files, with the configurations the settings file's instruction sets name.
  ASSERT_EQ(info.objects.size(), 2u);
  EXPECT_EQ(info.objects[0].name, "code");
  // code is tagged DSP and dsp.iset is SET1, so it gets index 1. data is tagged RISC and gets
  // SET0's index 0.
  EXPECT_EQ(info.objects[0].configurationIndex, 1);
  EXPECT_EQ(info.objects[0].contentLength, 25u);
  EXPECT_EQ(info.objects[1].name, "data");
  EXPECT_EQ(info.objects[1].configurationIndex, 0);

  // Neither the settings file (its recent list included) nor the project file is written.
  EXPECT_EQ(Slurp(settings), before);
  EXPECT_EQ(Slurp(project), projectText);
  // The exact set shows the build added only demo.process.
  EXPECT_EQ(Listing(dir.Dir()), (std::set<std::string>{"VornelManager.ini", "code.BIN", "data.BIN", "demo.process",
                                                       "demo.project", "dsp.iset", "main.c", "risc.iset"}));
}

TEST_F(ProjectCommandTest, ARelativeProjectPathWritesIntoItsFolder) {
  // No change of working folder here: relative() uses the current one, and the assert makes sure
  // the result really is relative.
  const std::string relative = std::filesystem::relative(project).string();
  ASSERT_NE(relative.front(), '/');
  const CliRun run = RunVornel({"build", relative, "--settings", settings});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_TRUE(std::filesystem::equivalent(run.out.substr(0, run.out.find('\n')), dir.Path("demo.process")));
}

TEST_F(ProjectCommandTest, AnUnreadableInstructionSetIsAWarning) {
  const std::string gone = dir.Path("gone.iset");
  // The settings become SET0=dsp, SET1=missing, SET2=risc. Reading stops at the missing file, so
  // DSP is index 0 and RISC is not known.
  WriteSettings({isets[1], gone, isets[0]});  // the scan stops at the missing file: only DSP is known
  const std::string warning = "vornel: warning: Cannot open file \"" + gone + "\". No such file or directory\n";
  // A missing instruction set is only a warning: the build still writes the file and exits 0.
  const CliRun build = RunVornel({"build", project, "--settings", settings});
  EXPECT_EQ(build.code, 0);
  EXPECT_EQ(build.err, warning);
  EXPECT_EQ(build.out.rfind(dir.Path("demo.process") + "\ndemo.process: ", 0), 0u) << build.out;

  const CliRun tree = RunVornel({"tree", project, "--settings", settings});
  ASSERT_EQ(tree.code, 0);
  EXPECT_EQ(tree.err, warning);
  // The C source's tag falls from 1 to 0 because DSP now sits at index 0. code's config is 0
  // because DSP now sits at index 0, and data's RISC tag is unknown and so also falls to 0.
  for (const std::string& line : std::vector<std::string>{
           "    \"" + csource + "\"  kind 10  tag 0",
           "  slot 0  \"code\"  length 4 (128 bytes)  config 0 (\"DSP\")",
           "  slot 1  \"data\"  length 3 (96 bytes)  config 0 (\"DSP\")",  // RISC is unknown: 0
       })
    EXPECT_TRUE(HasLine(tree.out, line)) << "missing line: " << line << "\nin:\n" << tree.out;
}

TEST_F(ProjectCommandTest, BuildNamesWhatTheFormatFillsIn) {
  // As a removed object leaves its export: no object field.
  std::string text = Slurp(project);
  // 13 and 16 are the lengths of the replaced texts. The export's object field becomes empty and
  // the entry selector becomes -1.
  text.replace(text.find("main:1A0:0:84"), 13, "main:1A0::84");
  text.replace(text.find("Entry selector=1"), 16, "Entry selector=-1");
  std::ofstream(project, std::ios::binary | std::ios::trunc) << text;
  const std::vector<std::string> warnings = {
      "No entry point is selected",
      "Export 0 \"main\" has no object; it is written with object 0 \"code\""};

  // The warnings reach stderr in this order, and the same strings fill the JSON warnings array.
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
  const std::string target = dir.Path("demo.process");
  // Each case puts a directory or a FIFO at the output path. stillThere shows that the failed
  // build left it in place, and the remove lets the next case start clean.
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
    // The reason text differs by case: the folder gives the system's "Is a directory" message, the
    // FIFO the command's own wording.
    EXPECT_EQ(run.err, "vornel: Unable to write to " + target + ": " + c.reason + "\n");
    EXPECT_TRUE(c.stillThere(target));
    std::filesystem::remove(target);
  }
}

TEST_F(ProjectCommandTest, OnlyRegularFilesAreRead) {
  // Neither may hang the command nor read as an empty file.
  const std::string fifo = dir.Path("fifo");
  // One FIFO serves as both the project file and the settings file in the rows below.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const struct {
    std::string name;
    std::vector<std::string> args;
    int code;
    std::string err;
  } rows[] = {
      {"fifo as project", {"build", fifo, "--settings", settings}, 1,
       "vornel: Cannot open file \"" + fifo + "\". Not a regular file\n"},
      {"device as project", {"tree", "/dev/zero", "--settings", settings}, 1,
       "vornel: Cannot open file \"/dev/zero\". Not a regular file\n"},
      {"fifo as settings", {"build", project, "--settings", fifo}, 2,
       "vornel: Cannot open file \"" + fifo + "\". Not a regular file\n"},
      {"device as settings", {"tree", project, "--settings=/dev/zero"}, 2,
       "vornel: Cannot open file \"/dev/zero\". Not a regular file\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const CliRun run = RunVornel(row.args);
    // A project that is not a regular file exits 1, but a settings file that is not one exits 2,
    // the same code as a missing settings file.
    EXPECT_EQ(run.code, row.code);
    EXPECT_EQ(run.err, row.err);
    if (row.code != 0) {
      EXPECT_EQ(run.out, "");
    }
  }
  EXPECT_EQ(Listing(dir.Dir()).count("demo.process"), 0u);
  // Nothing may be written beside the device either.
  EXPECT_FALSE(std::filesystem::exists("/dev/zero.process"));
}

TEST_F(ProjectCommandTest, ASettingsFileThatCannotBeReadExitsWithTwo) {
  // The content is valid settings. Only its permission bits, cleared just below, make it
  // unreadable.
  const std::string locked = dir.Write("locked.ini", "[Instruction sets]\r\nSET0=" + isets[0] + "\r\n");
  ::chmod(locked.c_str(), 0);
  // Root reads any file: the command then runs as an ordinary user, in a child.
  const bool root = ::geteuid() == 0;
  ::chmod(dir.Dir().c_str(), 0755);
  // Flushing before fork keeps buffered output from being written twice, once by each process.
  std::fflush(nullptr);
  int pipeFds[2];
  // The child sends its stderr text back through this pipe, because its CliRun exists only in the
  // child's memory.
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t pid = ::fork();
  // When run as root, the child first drops to group and user 65534, and exit code 99 tells the
  // parent that this failed. _exit ends the child without running the test framework's or the C
  // library's exit handlers.
  if (pid == 0) {
    if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(99);
    const CliRun run = RunVornel({"tree", project, "--settings", locked});
    (void)!::write(pipeFds[1], run.err.data(), run.err.size());
    ::_exit(run.code);
  }
  ::close(pipeFds[1]);
  std::string err;
  char buffer[512];
  // The loop ends at end-of-file. That arrives only because the parent closed its own write end
  // above, and the child's end closes when it exits.
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) err.append(buffer, static_cast<std::size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  // 99 is only the child's own signal that it could not drop privileges, never the command's code.
  if (WEXITSTATUS(status) == 99) GTEST_SKIP() << "cannot run as an ordinary user";
  // The child exits with the command's own code, so this checks that unreadable settings exit with
  // 2.
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(err, "vornel: Cannot open file \"" + locked + "\". Permission denied\n");
}

TEST_F(ProjectCommandTest, BuildWritesNoProcessFileWithAnObjectLeftOut) {
  // An older process file that must survive the failed build unchanged.
  const std::string process = dir.Write("demo.process", "old");
  // A FIFO is listed as an object but cannot be read when the file is written.
  std::filesystem::remove(bin1);
  ASSERT_EQ(::mkfifo(bin1.c_str(), 0644), 0);
  const auto before = Listing(dir.Dir());
  // Without --allow-missing the run exits 1 with empty stdout and the hint line, and the old file
  // stays untouched.
  const CliRun missing = RunVornel({"build", project, "--settings", settings});
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "vornel: object file left out, cannot be opened: " + bin1 +
                             "\nvornel: --allow-missing writes the process file without them"
                             "\nvornel: Process file not written: " + process +
                             ": 1 object file left out\n");
  EXPECT_EQ(Slurp(process), "old");
  EXPECT_EQ(Listing(dir.Dir()), before);  // no temporary file either

  // With --allow-missing only data is written and the message becomes a warning. The summary says
  // the replaced "old" could not be read as a process file.
  const CliRun allowed = RunVornel({"build", project, "--settings", settings, "--allow-missing"});
  EXPECT_EQ(allowed.code, 0);
  EXPECT_EQ(allowed.out, process + "\ndemo.process: 416 bytes (the file it replaced was not a readable process file)\n");
  EXPECT_EQ(allowed.err, "vornel: warning: object file left out, cannot be opened: " + bin1 + "\n");
  const ProcessFileInfo info = ReadProcessFile(process);
  ASSERT_EQ(info.objects.size(), 1u);
  EXPECT_EQ(info.objects[0].name, "data");
}

// Only the opening of the text view is compared exactly. Every other expected line is looked up
// with HasLine, so line order and any extra lines do not matter.
TEST_F(ProjectCommandTest, TreeShowsWhatTheWindowHolds) {
  const CliRun run = RunVornel({"tree", project, "--settings", settings});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string& out = run.out;
  // rfind at 0 requires the output to begin with the project folder, a blank line, the Tree
  // heading and the root node.
  EXPECT_EQ(out.rfind("Project folder \"" + dir.Dir() + "\"\n\nTree\n\"demo\"  kind 0  tag -1\n", 0), 0u) << out;
  // Entry point selector 1 names object slot 1, data. Task ID and Entry offset show as zero-padded
  // hex text, while Max memory keeps the project's decimal text.
  for (const std::string& line : std::vector<std::string>{
           "  \"C-sources\"  kind 1  tag -1",
           "    \"" + csource + "\"  kind 10  tag 1",
           "    \"empty\"  kind -1  tag -1",
           "    \"" + bin1 + "\"  kind 40  tag 0",
           "    \"" + bin2 + "\"  kind 40  tag 1",
           "    \"Export 0\"  kind 50  tag -1",
           "  Privilege level       3",
           "  Task ID               \"001A\"",
           "  Process flags         Message processing, Process switch, System error",
           "  Entry point selector  1 (\"data\")",
           "  Entry point offset    \"0000000123\"",
           "  Max allowable memory  \"2048\"",
           "  System queue          8",
           "  Stack sizes CPL0-3    1024, 4096, 1024, 1024",
           "Exports: 1",
           "  0  \"main:1A0:0:84\"",
           "  0  \"sys:open\"",
           "Objects: 2",
           "  slot 0  \"code\"  length 4 (128 bytes)  config 1 (\"DSP\")",
           "  slot 1  \"data\"  length 3 (96 bytes)  config 0 (\"RISC\")",
       })
    EXPECT_TRUE(HasLine(out, line)) << "missing line: " << line << "\nin:\n" << out;
}

TEST_F(ProjectCommandTest, TreeJsonHasTheAgreedShape) {
  std::filesystem::remove(csource);  // kept in the tree, marked missing
  // --json and --settings come before the project path here, so options may precede the file.
  const CliRun run = RunVornel({"tree", "--json", "--settings", settings, project});
  ASSERT_EQ(run.code, 0) << run.err;
  const JsonValue doc = JsonParser(run.out).ParseDocument();
  // Keys checks order as well as names, so reordering the top-level members fails this test.
  EXPECT_EQ(Keys(doc), (std::vector<std::string>{"projectDir", "nodes", "settings", "exports", "imports", "buildOptions", "objects"}));
  EXPECT_EQ(doc["projectDir"].Str(), dir.Dir());

  const JsonValue& nodes = doc["nodes"];
  // Only six of the 14 nodes are checked, picked by index.
  ASSERT_EQ(nodes.items.size(), 14u);
  const struct {
    std::size_t index;
    std::string text;
    long long kind, tag, depth;
    bool missing;
  } expectedNodes[] = {{0, "demo", 0, -1, 0, false},   {1, "C-sources", 1, -1, 1, false}, {2, csource, 10, 1, 2, true},
                       {4, "empty", -1, -1, 2, false}, {9, bin2, 40, 1, 2, false},        {13, "Import 0", 60, -1, 2, false}};
  // Nodes whose kind is 10 to 40 carry a path member between text and kind. The others do not.
  for (const auto& e : expectedNodes) {
    const JsonValue& node = nodes[e.index];
    // A file's node also gives the file its stored path names.
    if (e.kind >= 10 && e.kind <= 40) {
      EXPECT_EQ(Keys(node), (std::vector<std::string>{"text", "path", "kind", "tag", "missing", "depth"}));
      EXPECT_EQ(node["path"].Str(), e.text) << e.index;  // whole paths here
    } else {
      EXPECT_EQ(Keys(node), (std::vector<std::string>{"text", "kind", "tag", "missing", "depth"}));
    }
    EXPECT_EQ(node["missing"].Bool(), e.missing) << e.index;
    EXPECT_EQ(node["text"].Str(), e.text) << e.index;
    EXPECT_EQ(Int(node["kind"]), e.kind) << e.index;
    EXPECT_EQ(Int(node["tag"]), e.tag) << e.index;
    EXPECT_EQ(Int(node["depth"]), e.depth) << e.index;
  }

  const JsonValue& s = doc["settings"];
  // Every setting appears, including timer, systemStack and regularQueue, which the project text
  // never sets.
  EXPECT_EQ(Keys(s), (std::vector<std::string>{"name", "cpl", "taskId", "flags", "entrySelector", "entryOffset",
                                               "maxMemory", "maxObjects", "systemStack", "timer", "systemQueue",
                                               "regularQueue", "stacks"}));
  EXPECT_EQ(s["name"].Str(), "demo");
  EXPECT_EQ(Int(s["cpl"]), 3);
  EXPECT_EQ(s["taskId"].Str(), "001A");
  ASSERT_EQ(s["flags"].items.size(), 4u);
  // The four flags are compared as one array: true, true, false, true, the same pattern the header
  // test sees with Interrupt enable=0 third.
  EXPECT_EQ((std::array<bool, 4>{s["flags"][0].Bool(), s["flags"][1].Bool(), s["flags"][2].Bool(),
                                 s["flags"][3].Bool()}),
            (std::array<bool, 4>{true, true, false, true}));
  EXPECT_EQ(Int(s["entrySelector"]), 1);
  // Hex strings keep their padding, so 291 is "0000000123".
  EXPECT_EQ(s["entryOffset"].Str(), "0000000123");
  EXPECT_EQ(s["maxMemory"].Str(), "2048");
  EXPECT_EQ(s["maxObjects"].Str(), "1024");
  EXPECT_EQ(s["systemStack"].Str(), "8192");
  EXPECT_EQ(s["timer"].Str(), "1000");
  EXPECT_EQ(Int(s["systemQueue"]), 8);
  EXPECT_EQ(Int(s["regularQueue"]), 8);
  ASSERT_EQ(s["stacks"].items.size(), 4u);
  // Stack index 1 is the project's Stack 1=4096.
  EXPECT_EQ(Int(s["stacks"][1]), 4096);

  ASSERT_EQ(doc["exports"].items.size(), 1u);
  EXPECT_EQ(doc["exports"][0].Str(), "main:1A0:0:84");
  ASSERT_EQ(doc["imports"].items.size(), 1u);
  EXPECT_EQ(doc["imports"][0].Str(), "sys:open");

  const JsonValue& objects = doc["objects"];
  ASSERT_EQ(objects.items.size(), 2u);
  // Each object lists slot, name, length and config in this order. length is the figure the text
  // view shows as 4 for code.
  EXPECT_EQ(Keys(objects[0]), (std::vector<std::string>{"slot", "name", "length", "config"}));
  EXPECT_EQ(Int(objects[0]["slot"]), 0);
  EXPECT_EQ(objects[0]["name"].Str(), "code");
  EXPECT_EQ(Int(objects[0]["length"]), 4);
  EXPECT_EQ(Int(objects[0]["config"]), 1);
  EXPECT_EQ(Int(objects[1]["slot"]), 1);
  EXPECT_EQ(Int(objects[1]["config"]), 0);
}

}  // namespace
}  // namespace vornel
